#pragma once
// The conditions an assistant answer for one lead must still meet when it
// arrives: the same signed-in account and workspace as when the request
// left, and the lead not private. Capture one before the request; ask
// `stale()` when the answer lands and drop it if so.
//
// `stale()` reads the database; never call it from inside a database step.
#include "core/leads/lead_env.h"

#include <string>

namespace tavik {

class AssistantRunGuard {
public:
    // Captures the signed-in account's access identity now. `env` is the
    // store privacy is read from (tests hand in their own).
    explicit AssistantRunGuard(std::string person, const LeadEnv& env = LeadEnv::app());

    // True when another account or workspace is signed in than at
    // construction, or the lead has become private since.
    bool stale() const;
    const std::string& person() const;

private:
    std::string person_;
    std::string identity_;
    LeadEnv env_;
};

}  // namespace tavik
