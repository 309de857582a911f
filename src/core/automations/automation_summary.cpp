#include "core/automations/automation_summary.h"

#include "core/automations/automation_store.h"

namespace tavik {

void AutomationSummary::installResources(Resources) {}
std::vector<AutomationSummary::ResourceLink> AutomationSummary::resources() { return {}; }
AutomationSummary::Sources AutomationSummary::read(const AutomationStore&) { return {}; }
std::string AutomationSummary::line(const AutomationNode&) { return {}; }
std::string AutomationSummary::line(const AutomationNode&, const AutomationStore&) { return {}; }
std::string AutomationSummary::line(const AutomationNode&, const Sources&) { return {}; }
AutomationSummary::CardFields AutomationSummary::cardFields(const AutomationNode&) { return {}; }
AutomationSummary::CardFields AutomationSummary::cardFields(const AutomationNode&, const AutomationStore&) {
    return {};
}
AutomationSummary::CardFields AutomationSummary::cardFields(const AutomationNode&, const Sources&) { return {}; }
std::string AutomationSummary::webhookState(std::string_view) { return "unset"; }
std::string AutomationSummary::host(std::string_view url) { return std::string(url); }
void AutomationSummary::resetForTesting() {}

}  // namespace tavik
