#pragma once
// How recent a lead's conversation is, so an assistant tag can be checked
// against what was said after it was applied.
//
// Blocks on the database queue; never call it from there.
#include "core/leads/lead_env.h"

#include <optional>
#include <string>

namespace tavik {

struct SignalFreshness {
    double lastMessageAt = 0;  // 0: none
    double lastInboundAt = 0;  // 0: none

    bool operator==(const SignalFreshness&) const = default;

    // The latest message and latest inbound message times over the person's
    // threads (0 for a person without threads); nothing when the store is
    // not open or the read fails.
    static std::optional<SignalFreshness> read(const std::string& person, const LeadEnv& env = LeadEnv::app());
};

}  // namespace tavik
