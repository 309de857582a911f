#include "core/leads/assistant_run_guard.h"

#include "core/leads/private_leads.h"
#include "core/team/actor.h"

#include <utility>

namespace tavik {

AssistantRunGuard::AssistantRunGuard(std::string person, const LeadEnv& env)
    : person_(std::move(person)), identity_(Actor::accessIdentity()), env_(env) {}

bool AssistantRunGuard::stale() const {
    if (Actor::accessIdentity() != identity_) return true;
    return PrivateLeads::isPrivate(person_, env_);
}

const std::string& AssistantRunGuard::person() const { return person_; }

}  // namespace tavik
