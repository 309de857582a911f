#pragma once
// The automations of the workspace and their steps, in the workspace
// database. Every write is one change-logged write (so it reaches the mirror
// and every open view) followed, once committed, by a request to push the
// definitions to the server engine (`AutomationSync`). Writes answer whether
// their transaction committed; create and add answer the new id. Nothing
// throws, and nothing checks permissions: the database's write gate is the
// only gate.
//
// A store is a light handle on a database and a clock; `shared()` is the
// program's. Its operations block on the database queue, so they must not
// be called from it.
//
// Layout: steps follow each other in position order (list layout, the store
// relinks them after every change) until the user wires them by hand, which
// marks the trigger "layout" = "graph" for good.
//
// A structural edit (adding a step, a move, removing a step, deleting an
// automation) is one transaction: its positions, links and layout change
// together or not at all.
#include "core/automations/automation.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace tavik {

class Clock;
class TavikDB;

class AutomationStore {
public:
    AutomationStore(TavikDB& db, const Clock& clock) : db_(db), clock_(clock) {}
    static AutomationStore shared();

    // Board spacing of steps in list layout: y = position × 140.
    static constexpr double kListSpacing = 140;

    // Newest first; archived ones only when asked.
    std::vector<Automation> all(bool includeArchived) const;
    // In ascending position; without an id, the steps of every automation.
    std::vector<AutomationNode> nodes(const std::optional<std::string>& automationId) const;

    std::optional<std::string> create(const std::string& name, const std::string& triggerKind,
                                      const AutomationMap& trigger) const;
    bool rename(const std::string& id, const std::string& name) const;
    // Arming refuses an unknown or archived automation and one the
    // readiness check finds incomplete.
    bool setArmed(const std::string& id, bool armed) const;
    bool archive(const std::string& id, bool archived) const;
    bool setTrigger(const std::string& id, const std::string& kind, const AutomationMap& trigger) const;
    bool setCanvasId(const std::string& id, const std::string& canvasId) const;
    // The automation, its steps, runs and run steps in one transaction.
    bool remove(const std::string& id) const;

    std::optional<std::string> addNode(const std::string& automationId, const std::string& kind,
                                       const AutomationMap& config) const;
    bool place(const std::string& nodeId, const std::string& automationId, double x, double y) const;
    bool setNext(const std::string& nodeId, const std::string& automationId, const std::string& nextId) const;
    bool setExit(const std::string& nodeId, const std::string& automationId, const std::string& port,
                 const std::string& target) const;
    bool setConfig(const std::string& nodeId, const AutomationMap& config) const;
    bool setKind(const std::string& nodeId, const std::string& kind, bool keepConfig) const;
    bool moveToFront(const std::string& nodeId, const std::string& automationId) const;
    bool move(const std::string& nodeId, const std::string& automationId, std::int64_t by) const;
    bool removeNode(const std::string& nodeId, const std::string& automationId) const;
    void markGraph(const std::string& automationId) const;
    bool isGraph(const std::string& automationId) const;

    // ---- Figures over the runs and steps the engine reported
    struct Stats {
        std::int64_t contacts = 0, messages = 0, runs = 0, failed = 0, converted = 0, revenueCents = 0;
        bool operator==(const Stats&) const = default;
    };
    struct Summary {
        std::int64_t total = 0, totalNew = 0, active = 0, contacts = 0, contactsNew = 0, messages = 0, messagesNew = 0,
                     revenueCents = 0, revenueCentsNew = 0;
        bool operator==(const Summary&) const = default;
    };
    struct CardStats {
        std::int64_t sent = 0, failed = 0, delivered = 0, opened = 0, clicked = 0;
        std::map<std::string, std::int64_t> replies;
        std::int64_t here = 0;
        std::vector<std::string> hereNames;
        bool operator==(const CardStats&) const = default;
    };
    struct VariantStat {
        std::string variant;
        std::int64_t sent = 0, replied = 0, converted = 0, revenueCents = 0;
        bool operator==(const VariantStat&) const = default;
    };
    using VariantStats = std::map<std::string, std::vector<VariantStat>>;

    std::map<std::string, Stats> stats() const;
    Summary summary() const;
    std::map<std::string, CardStats> cardStats(const std::string& automationId) const;
    std::map<std::string, std::int64_t> tally(const std::string& automationId) const;
    // Per automation, its arms sorted by letter.
    VariantStats variantStats() const;
    // Ends every split test with a clear winner; true when a step changed.
    bool promoteWinners(const VariantStats& stats) const;

private:
    using Body = std::function<bool(sqlite3*)>;
    // One change-logged write; on commit it asks for a push when `push` says so.
    bool logged(const std::string& table, const std::string& key, const std::string& op, const Body& body,
                bool push = true) const;
    // A value bound to a statement (the same type as the database's `DemoSeed::B`).
    using Value = std::variant<std::monostate, std::string, double, std::int64_t>;
    // A body running one statement with its values.
    static Body statement(std::string sql, std::vector<Value> values);
    // The one path of every update of an automation row, keyed by its id.
    bool write(const std::string& id, std::string sql, std::vector<Value> values) const;

    // Helpers that run inside a write's body, on its connection.
    static std::vector<AutomationNode> nodesOn(sqlite3* db, const std::optional<std::string>& automationId);
    static bool isGraphOn(sqlite3* db, const std::string& automationId);
    // The steps in position order with only their id, position and link:
    // what ordering and linking need, without reading every step's settings.
    static std::vector<AutomationNode> orderOn(sqlite3* db, const std::string& automationId);
    static bool markGraphOn(sqlite3* db, const std::string& automationId, double now);
    static bool setPosition(sqlite3* db, const std::string& nodeId, std::int64_t position, double now);
    // Writes every link of a list-layout automation that differs from the
    // position order; a graph is left alone.
    static bool relink(sqlite3* db, const std::string& automationId, double now);
    // Positions 0, 1, ... (and y) in the order given, then the links.
    static bool renumber(sqlite3* db, const std::string& automationId, const std::vector<AutomationNode>& order,
                         double now);
    // Rearranges the steps in one write keyed by the moved step; `arrange`
    // answers false to leave them as they are.
    bool reorder(const std::string& nodeId, const std::string& automationId,
                 const std::function<bool(std::vector<AutomationNode>&, std::size_t at)>& arrange) const;

    TavikDB& db_;
    const Clock& clock_;
};

}  // namespace tavik
