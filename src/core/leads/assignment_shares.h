#pragma once
// Whole-point share arithmetic over the members of one slot. Both functions
// return a new list in which only `share` values differ; when the request
// cannot be met within the members' bounds they return the input unchanged.
// Differences are handed out one point at a time, ties to the member
// earliest in the list.
#include "core/leads/assignment_policy.h"

#include <string>
#include <vector>

namespace tavik {

struct AssignmentShares {
    // Balances the members that are neither locked nor paused over what the
    // others leave of 100, each from its own minimum up, as evenly as the
    // bounds allow.
    static std::vector<AssignmentMember> even(const std::vector<AssignmentMember>& members);

    // Sets the first member with `id` to `share` (clamped to what the others'
    // bounds allow) and spreads the difference round-robin over the unlocked
    // others, paused ones included, so the slot totals 100. A locked or
    // unknown member changes nothing.
    static std::vector<AssignmentMember> moving(const std::vector<AssignmentMember>& members, const std::string& id,
                                                int share);
};

}  // namespace tavik
