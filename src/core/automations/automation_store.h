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
#include "core/automations/automation.h"

#include <optional>
#include <string>
#include <vector>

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

private:
    TavikDB& db_;
    const Clock& clock_;
};

}  // namespace tavik
