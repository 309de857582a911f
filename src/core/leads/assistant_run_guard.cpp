#include "core/leads/assistant_run_guard.h"

#include "core/leads/private_leads.h"
#include "core/team/actor.h"

#include <utility>

namespace tavik {

AssistantRunGuard::AssistantRunGuard(std::string person)
    : person_(std::move(person)), identity_(Actor::accessIdentity()) {}

bool AssistantRunGuard::stale() const {
    if (Actor::accessIdentity() != identity_) return true;
    return PrivateLeads::isPrivate(person_);
}

const std::string& AssistantRunGuard::person() const { return person_; }

}  // namespace tavik
