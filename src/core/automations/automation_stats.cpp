#include "core/automations/automation_store.h"

namespace tavik {

// Figures are not counted yet: every question answers empty.
std::map<std::string, AutomationStore::Stats> AutomationStore::stats() const { return {}; }
AutomationStore::Summary AutomationStore::summary() const { return {}; }
std::map<std::string, AutomationStore::CardStats> AutomationStore::cardStats(const std::string&) const { return {}; }
std::map<std::string, std::int64_t> AutomationStore::tally(const std::string&) const { return {}; }
AutomationStore::VariantStats AutomationStore::variantStats() const { return {}; }
bool AutomationStore::promoteWinners(const VariantStats&) const { return false; }

}  // namespace tavik
