#include "core/leads/lead_help_model.h"

namespace tavik {

LeadHelpModel::LeadHelpModel(std::string personId, Env env) : personId_(std::move(personId)), env_(std::move(env)) {}

Subscription LeadHelpModel::observe(std::function<void()> changed) { return changed_.add(std::move(changed)); }

void LeadHelpModel::update(const std::string&, const std::string&) {}

void LeadHelpModel::toggle(const std::string&) {}

std::vector<TeamMember> LeadHelpModel::offered(const std::vector<TeamMember>&, const std::string&) { return {}; }

void LeadHelpModel::land(std::uint64_t, const std::optional<nlohmann::json>&) {}

}  // namespace tavik
