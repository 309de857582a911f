#include "core/automations/automation_readiness.h"

namespace tavik {

// Stand-in until the full check lands: only an automation without steps is
// refused.
std::vector<AutomationReadiness::Issue> AutomationReadiness::issues(const Automation&,
                                                                    const std::vector<AutomationNode>& nodes) {
    if (nodes.empty()) return {{"", "Add at least one step."}};
    return {};
}

}  // namespace tavik
