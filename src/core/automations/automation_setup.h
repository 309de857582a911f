#pragma once
// The sections the automation builder walks the user through, and the
// per-automation "set up" flag in the database's meta table.
//
// The sections: first what only the trigger needs (which post, which words,
// what to answer in public), then one per step in order.
//
// The flag "os.auto.setup.<automation id>" is "1" once an automation is set
// up (the store clears it on delete). `backfillExisting` runs once per
// database at launch and marks every automation that existed before the
// flag did, so older automations are not treated as new.
#include "core/automations/automation.h"

#include <string>
#include <vector>

namespace tavik {

class AutomationStore;
class TavikDB;

class AutomationSetup {
public:
    AutomationSetup() = delete;

    struct Step {
        enum class Kind { node, media, words, publicReply };
        Kind kind = Kind::node;
        std::string nodeId;  // only for `node`

        static Step node(std::string id) { return {Kind::node, std::move(id)}; }
        static Step media() { return {Kind::media, {}}; }
        static Step words() { return {Kind::words, {}}; }
        static Step publicReply() { return {Kind::publicReply, {}}; }
        bool operator==(const Step&) const = default;
    };

    static constexpr const char* kBackfilledKey = "os.auto.setup.backfilled";
    static constexpr const char* kFlagPrefix = "os.auto.setup.";
    static std::string flagKey(const std::string& automationId) { return kFlagPrefix + automationId; }

    // The trigger's own sections, then one per node in the order given.
    static std::vector<Step> steps(const Automation& automation, const std::vector<AutomationNode>& nodes);

    // Sets the flag of every automation (archived ones too), then the done
    // marker; does nothing once the marker is exactly "1". Writes go to the
    // meta table only, outside the change log.
    static void backfillExisting();
    static void backfillExisting(TavikDB& db, const AutomationStore& store);
};

}  // namespace tavik
