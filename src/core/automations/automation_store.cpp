// The automation rows: the readers, the change-logged write every store
// operation goes through, the automation writes and the deletion.
#include "core/automations/automation_store.h"

#include "core/automations/automation_readiness.h"
#include "core/automations/automation_sync.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/utf8.h"
#include "core/util/uuid.h"

#include <algorithm>

namespace tavik {
namespace {

constexpr const char* kAutomationsSql =
    "SELECT id, name, trigger_kind, IFNULL(trigger_json,'{}'),\n"
    "       armed, archived, created_at, IFNULL(canvas_id,''),\n"
    "       updated_at\n"
    "  FROM automations\n"
    " WHERE (? = 1 OR archived = 0)\n"
    " ORDER BY created_at DESC";

constexpr const char* kNodesSql =
    "SELECT id, kind, IFNULL(config_json,'{}'), position,\n"
    "       IFNULL(next_id,''), IFNULL(branch_id,''), x, y, automation_id\n"
    "  FROM automation_nodes ";

constexpr const char* kCreateAutomationSql =
    "INSERT INTO automations(id, name, trigger_kind, trigger_json,\n"
    "                        armed, auto_send, archived,\n"
    "                        created_by, created_at, updated_at)\n"
    "VALUES(?,?,?,?,0,0,0,?,?,?)";

constexpr const char* kSetTriggerSql =
    "UPDATE automations SET trigger_kind = ?, trigger_json = ?, updated_at = ? WHERE id = ?";

AutomationNode automationNodeFromRow(const Statement& st) {
    AutomationNode node;
    node.id = st.text(0);
    node.kind = st.text(1);
    node.config = automationMap(st.text(2));
    node.position = st.int64(3);
    node.nextId = st.text(4);
    node.branchId = st.text(5);
    node.x = st.real(6);
    node.y = st.real(7);
    node.automationId = st.text(8);
    return node;
}

// The ids a query answers, skipping NULL ones.
bool automationStoreIds(sqlite3* db, const char* sql, const std::string& value, std::vector<std::string>& out) {
    Statement st = Statement::kept(db, sql);
    if (!st) return false;
    st.bind(1, value);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (!st.isNull(0)) out.push_back(st.text(0));
    }
    return rc == SQLITE_DONE;
}

std::string newAutomationStoreId(const char* prefix) { return prefix + uuidV4(UuidCase::lower).substr(0, 12); }

}  // namespace

AutomationStore AutomationStore::shared() { return AutomationStore(TavikDB::shared(), Clock::system()); }

// ---- reading ----

std::vector<Automation> AutomationStore::all(bool includeArchived) const {
    std::vector<Automation> out;
    db_.read([&](sqlite3* db) {
        Statement st(db, kAutomationsSql);
        if (!st) return;
        st.bind(1, std::int64_t{includeArchived ? 1 : 0});
        while (st.step() == SQLITE_ROW) {
            Automation a;
            a.id = st.text(0);
            a.name = st.text(1);
            a.triggerKind = st.text(2);
            a.trigger = automationMap(st.text(3));
            a.armed = st.int64(4) == 1;
            a.archived = st.int64(5) == 1;
            a.createdAt = st.real(6);
            a.canvasId = st.text(7);
            a.updatedAt = st.real(8);
            out.push_back(std::move(a));
        }
    });
    return out;
}

std::vector<AutomationNode> AutomationStore::nodesOn(sqlite3* db, const std::optional<std::string>& automationId) {
    std::vector<AutomationNode> out;
    const std::string sql =
        std::string(kNodesSql) + (automationId ? "WHERE automation_id = ?" : "") + "\n ORDER BY position ASC";
    Statement st = Statement::kept(db, sql);
    if (!st) return out;
    if (automationId) st.bind(1, *automationId);
    while (st.step() == SQLITE_ROW) out.push_back(automationNodeFromRow(st));
    return out;
}

std::vector<AutomationNode> AutomationStore::nodes(const std::optional<std::string>& automationId) const {
    std::vector<AutomationNode> out;
    db_.read([&](sqlite3* db) { out = nodesOn(db, automationId); });
    return out;
}

std::vector<AutomationNode> AutomationStore::orderOn(sqlite3* db, const std::string& automationId) {
    std::vector<AutomationNode> out;
    Statement st = Statement::kept(db,
                                   "SELECT id, position, IFNULL(next_id,'') FROM automation_nodes\n"
                                   " WHERE automation_id = ?\n ORDER BY position ASC");
    if (!st) return out;
    st.bind(1, automationId);
    while (st.step() == SQLITE_ROW) {
        AutomationNode node;
        node.id = st.text(0);
        node.automationId = automationId;
        node.position = st.int64(1);
        node.nextId = st.text(2);
        out.push_back(std::move(node));
    }
    return out;
}

bool AutomationStore::isGraphOn(sqlite3* db, const std::string& automationId) {
    Statement st = Statement::kept(db, "SELECT IFNULL(trigger_json,'{}') FROM automations WHERE id = ?");
    if (!st) return false;
    st.bind(1, automationId);
    if (st.step() != SQLITE_ROW) return false;
    const auto trigger = automationMap(st.text(0));
    const auto layout = trigger.find("layout");
    return layout != trigger.end() && layout->second == "graph";
}

bool AutomationStore::isGraph(const std::string& automationId) const {
    bool graph = false;
    db_.read([&](sqlite3* db) { graph = isGraphOn(db, automationId); });
    return graph;
}

// ---- the write pattern ----

AutomationStore::Body AutomationStore::statement(std::string sql, std::vector<Value> values) {
    return [sql = std::move(sql), values = std::move(values)](sqlite3* db) { return DemoSeed::exec(db, sql, values); };
}

bool AutomationStore::logged(const std::string& table, const std::string& key, const std::string& op, const Body& body,
                             bool push) const {
    // The database asks its write gate first: a closed gate runs nothing.
    if (!db_.apply(table, key, op, TavikDB::defaultActor(), body)) return false;
    if (push) AutomationSync::pushSoon();
    return true;
}

bool AutomationStore::write(const std::string& id, std::string sql, std::vector<Value> values) const {
    return logged("automations", id, "update", statement(std::move(sql), std::move(values)));
}

// ---- automations ----

std::optional<std::string> AutomationStore::create(const std::string& name, const std::string& triggerKind,
                                                   const AutomationMap& trigger) const {
    const std::string clean = utf8::trimmed(name);
    if (clean.empty()) return std::nullopt;
    const std::string id = newAutomationStoreId("auto_");
    const double now = clock_.now();
    if (!logged("automations", id, "insert",
                statement(kCreateAutomationSql,
                          {id, clean, triggerKind, automationMapText(trigger), Actor::me(), now, now})))
        return std::nullopt;
    return id;
}

bool AutomationStore::rename(const std::string& id, const std::string& name) const {
    const std::string clean = utf8::trimmed(name);
    if (clean.empty()) return false;
    return write(id, "UPDATE automations SET name = ?, updated_at = ? WHERE id = ?", {clean, clock_.now(), id});
}

bool AutomationStore::setArmed(const std::string& id, bool armed) const {
    if (armed) {
        const auto list = all(true);
        const auto rule = std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.id == id; });
        if (rule == list.end() || rule->archived) return false;
        if (!AutomationReadiness::issues(*rule, nodes(id)).empty()) return false;
    }
    return write(id, "UPDATE automations SET armed = ?, updated_at = ? WHERE id = ?",
                 {std::int64_t{armed ? 1 : 0}, clock_.now(), id});
}

bool AutomationStore::archive(const std::string& id, bool archived) const {
    return write(id, "UPDATE automations SET archived = ?, updated_at = ? WHERE id = ?",
                 {std::int64_t{archived ? 1 : 0}, clock_.now(), id});
}

bool AutomationStore::setTrigger(const std::string& id, const std::string& kind, const AutomationMap& trigger) const {
    return write(id, kSetTriggerSql, {kind, automationMapText(trigger), clock_.now(), id});
}

bool AutomationStore::setCanvasId(const std::string& id, const std::string& canvasId) const {
    return write(id, "UPDATE automations SET canvas_id = ?, updated_at = ? WHERE id = ?", {canvasId, clock_.now(), id});
}

bool AutomationStore::markGraphOn(sqlite3* db, const std::string& automationId, double now) {
    std::string kind;
    AutomationMap trigger;
    {
        Statement st =
            Statement::kept(db, "SELECT trigger_kind, IFNULL(trigger_json,'{}') FROM automations WHERE id = ?");
        if (!st) return false;
        st.bind(1, automationId);
        if (st.step() != SQLITE_ROW) return true;
        kind = st.text(0);
        trigger = automationMap(st.text(1));
    }
    if (trigger["layout"] == "graph") return true;
    trigger["layout"] = "graph";
    return DemoSeed::exec(db, kSetTriggerSql, {kind, automationMapText(trigger), now, automationId});
}

void AutomationStore::markGraph(const std::string& automationId) const {
    const auto list = all(true);
    const auto rule = std::find_if(list.begin(), list.end(), [&](const Automation& a) { return a.id == automationId; });
    if (rule == list.end()) return;
    auto trigger = rule->trigger;
    if (trigger["layout"] == "graph") return;
    trigger["layout"] = "graph";
    setTrigger(automationId, rule->triggerKind, trigger);
}

// Everything of the automation goes in one transaction, each removed row
// with its own "delete" row in the log, so a refused or failed deletion
// leaves every row as it was and mirrors remove exactly what went here.
bool AutomationStore::remove(const std::string& id) const {
    if (id.empty()) return false;
    const bool committed = logged(
        "automations", id, "delete",
        [&](sqlite3* db) {
            std::vector<std::string> nodeIds, runIds, stepIds;
            if (!automationStoreIds(db, "SELECT id FROM automation_nodes WHERE automation_id = ? ORDER BY position", id,
                                    nodeIds) ||
                !automationStoreIds(db, "SELECT id FROM automation_runs WHERE automation_id = ? ORDER BY id", id,
                                    runIds) ||
                !automationStoreIds(db,
                                    "SELECT id FROM automation_steps WHERE run_id IN\n"
                                    "  (SELECT id FROM automation_runs WHERE automation_id = ?) ORDER BY id",
                                    id, stepIds))
                return false;
            const bool deleted =
                DemoSeed::exec(db, "DELETE FROM automation_nodes WHERE automation_id = ?", {id}) &&
                DemoSeed::exec(db,
                               "DELETE FROM automation_steps WHERE run_id IN\n"
                               "  (SELECT id FROM automation_runs WHERE automation_id = ?)",
                               {id}) &&
                DemoSeed::exec(db, "DELETE FROM automation_runs WHERE automation_id = ? AND id IS NOT NULL", {id}) &&
                DemoSeed::exec(db, "DELETE FROM automations WHERE id = ?", {id});
            if (!deleted) return false;
            for (const auto& node : nodeIds) TavikDB::noteDeleted(db, "automation_nodes", node);
            for (const auto& run : runIds) TavikDB::noteDeleted(db, "automation_runs", run);
            for (const auto& step : stepIds) TavikDB::noteDeleted(db, "automation_steps", step);
            return true;
        },
        false);
    if (!committed) return false;
    // The setup guide forgets the automation only once it is gone.
    db_.setMetaValue("os.auto.setup." + id, "");
    AutomationSync::removed(id);
    return true;
}

}  // namespace tavik
