// The steps of an automation: adding, wiring, configuring, moving and
// removing them, and the list layout's positions and links.
#include "core/automations/automation_graph.h"
#include "core/automations/automation_store.h"
#include "core/automations/automation_sync.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/uuid.h"

#include <algorithm>

namespace tavik {
namespace {

constexpr const char* kSetNextSql = "UPDATE automation_nodes SET next_id = ?, updated_at = ? WHERE id = ?";
constexpr const char* kSetConfigSql = "UPDATE automation_nodes SET config_json = ?, updated_at = ? WHERE id = ?";

// The "exits" text of a port map: empty once no port is left.
std::string automationExitsText(const AutomationMap& exits) { return exits.empty() ? "" : automationMapText(exits); }

std::size_t automationNodeIndex(const std::vector<AutomationNode>& list, const std::string& nodeId) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const AutomationNode& n) { return n.id == nodeId; });
    return static_cast<std::size_t>(found - list.begin());
}

}  // namespace

bool AutomationStore::setPosition(sqlite3* db, const std::string& nodeId, std::int64_t position, double now) {
    return DemoSeed::exec(db, "UPDATE automation_nodes SET position = ?, y = ?, updated_at = ? WHERE id = ?",
                          {position, static_cast<double>(position) * kListSpacing, now, nodeId});
}

bool AutomationStore::relink(sqlite3* db, const std::string& automationId, double now) {
    if (isGraphOn(db, automationId)) return true;
    const auto list = orderOn(db, automationId);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string wanted = i + 1 < list.size() ? list[i + 1].id : "";
        if (list[i].nextId == wanted) continue;
        if (!DemoSeed::exec(db, kSetNextSql, {DemoSeed::textOrNull(wanted), now, list[i].id})) return false;
    }
    return true;
}

bool AutomationStore::renumber(sqlite3* db, const std::string& automationId, const std::vector<AutomationNode>& order,
                               double now) {
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (!setPosition(db, order[i].id, static_cast<std::int64_t>(i), now)) return false;
    }
    return relink(db, automationId, now);
}

std::optional<std::string> AutomationStore::addNode(const std::string& automationId, const std::string& kind,
                                                    const AutomationMap& config) const {
    const std::string id = "node_" + uuidV4(UuidCase::lower).substr(0, 12);
    const double now = clock_.now();
    // The step and the link to it land together.
    const bool added = logged("automation_nodes", id, "insert", [&](sqlite3* db) {
        const auto list = orderOn(db, automationId);
        const std::int64_t position = list.empty() ? 0 : list.back().position + 1;
        return DemoSeed::exec(db,
                              "INSERT INTO automation_nodes(id, automation_id, kind, config_json,\n"
                              "                             position, x, y, created_at, updated_at)\n"
                              "VALUES(?,?,?,?,?,?,?,?,?)",
                              {id, automationId, kind, automationMapText(config), position, 0.0,
                               static_cast<double>(position) * kListSpacing, now, now}) &&
               relink(db, automationId, now);
    });
    if (!added) return std::nullopt;
    return id;
}

bool AutomationStore::place(const std::string& nodeId, const std::string& automationId, double x, double y) const {
    markGraph(automationId);
    return logged("automation_nodes", nodeId, "update",
                  statement("UPDATE automation_nodes SET x = ?, y = ?, updated_at = ? WHERE id = ?",
                            {x, y, clock_.now(), nodeId}));
}

bool AutomationStore::setNext(const std::string& nodeId, const std::string& automationId,
                              const std::string& nextId) const {
    markGraph(automationId);
    return logged("automation_nodes", nodeId, "update",
                  statement(kSetNextSql, {DemoSeed::textOrNull(nextId), clock_.now(), nodeId}));
}

bool AutomationStore::setExit(const std::string& nodeId, const std::string& automationId, const std::string& port,
                              const std::string& target) const {
    const auto list = nodes(automationId);
    const auto at = automationNodeIndex(list, nodeId);
    if (at == list.size()) return false;
    markGraph(automationId);
    auto exits = AutomationGraph::exits(list[at]);
    if (target.empty())
        exits.erase(port);
    else
        exits[port] = target;
    auto config = list[at].config;
    config["exits"] = automationExitsText(exits);
    return setConfig(nodeId, config);
}

bool AutomationStore::setConfig(const std::string& nodeId, const AutomationMap& config) const {
    return logged("automation_nodes", nodeId, "update",
                  statement(kSetConfigSql, {automationMapText(config), clock_.now(), nodeId}));
}

bool AutomationStore::setKind(const std::string& nodeId, const std::string& kind, bool keepConfig) const {
    const double now = clock_.now();
    const bool written =
        keepConfig ? logged("automation_nodes", nodeId, "update",
                            statement("UPDATE automation_nodes SET kind = ?, updated_at = ? WHERE id = ?",
                                      {kind, now, nodeId}),
                            false)
                   : logged("automation_nodes", nodeId, "update",
                            statement("UPDATE automation_nodes SET kind = ?, config_json = '{}', updated_at = ? "
                                      "WHERE id = ?",
                                      {kind, now, nodeId}),
                            false);
    // The push runs whatever became of the write: the server then holds what
    // this machine holds.
    AutomationSync::pushSoon();
    return written;
}

bool AutomationStore::reorder(const std::string& nodeId, const std::string& automationId,
                              const std::function<bool(std::vector<AutomationNode>&, std::size_t at)>& arrange) const {
    const double now = clock_.now();
    return logged("automation_nodes", nodeId, "update", [&](sqlite3* db) {
        auto list = orderOn(db, automationId);
        const auto at = automationNodeIndex(list, nodeId);
        if (at == list.size() || !arrange(list, at)) return false;
        return renumber(db, automationId, list, now);
    });
}

bool AutomationStore::moveToFront(const std::string& nodeId, const std::string& automationId) const {
    return reorder(nodeId, automationId, [](std::vector<AutomationNode>& list, std::size_t at) {
        if (at == 0) return false;
        std::rotate(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(at),
                    list.begin() + static_cast<std::ptrdiff_t>(at) + 1);
        return true;
    });
}

bool AutomationStore::move(const std::string& nodeId, const std::string& automationId, std::int64_t by) const {
    return reorder(nodeId, automationId, [by](std::vector<AutomationNode>& list, std::size_t at) {
        const auto target = static_cast<std::int64_t>(at) + by;
        if (target < 0 || target >= static_cast<std::int64_t>(list.size())) return false;
        std::swap(list[at], list[static_cast<std::size_t>(target)]);
        return true;
    });
}

// The delete, the cleared links and exits that led to the step, and the
// renumbering are one transaction, so no half-removed step is ever seen. A
// cleared link is hand wiring: the automation becomes a graph and keeps the
// gap open.
bool AutomationStore::removeNode(const std::string& nodeId, const std::string& automationId) const {
    const double now = clock_.now();
    return logged("automation_nodes", nodeId, "delete", [&](sqlite3* db) {
        if (!DemoSeed::exec(db, "DELETE FROM automation_nodes WHERE id = ?", {nodeId})) return false;
        const auto list = nodesOn(db, automationId);
        for (const auto& node : list) {
            if (node.nextId == nodeId) {
                if (!markGraphOn(db, automationId, now) ||
                    !DemoSeed::exec(db, kSetNextSql, {std::monostate{}, now, node.id}))
                    return false;
            }
            auto exits = AutomationGraph::exits(node);
            bool cleared = false;
            for (auto port = exits.begin(); port != exits.end();) {
                if (port->second == nodeId) {
                    port = exits.erase(port);
                    cleared = true;
                } else {
                    ++port;
                }
            }
            if (!cleared) continue;
            auto config = node.config;
            config["exits"] = automationExitsText(exits);
            if (!markGraphOn(db, automationId, now) ||
                !DemoSeed::exec(db, kSetConfigSql, {automationMapText(config), now, node.id}))
                return false;
        }
        return renumber(db, automationId, list, now);
    });
}

}  // namespace tavik
