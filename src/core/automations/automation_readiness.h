#pragma once
// Whether an automation is complete enough to go live: its trigger can fire
// and every step has what it needs, within Instagram's limits. The same
// sentences reach the builder, the automations room, arming and the push.
#include "core/automations/automation.h"

#include <string>
#include <vector>

namespace tavik {

struct AutomationReadiness {
    struct Issue {
        std::string nodeId;  // empty for the automation as a whole
        std::string message;
        std::string id() const { return nodeId + message; }
        bool operator==(const Issue&) const = default;
    };

    // Steps in position order; an empty list means ready. Pure.
    static std::vector<Issue> issues(const Automation& rule, const std::vector<AutomationNode>& nodes);
};

}  // namespace tavik
