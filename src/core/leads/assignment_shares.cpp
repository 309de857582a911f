#include "core/leads/assignment_shares.h"

#include <algorithm>
#include <cstdint>

namespace tavik {

// Sums run in 64 bits: shares and bounds come from the server unchecked.
std::vector<AssignmentMember> AssignmentShares::even(const std::vector<AssignmentMember>& members) {
    std::vector<std::size_t> free;
    std::int64_t fixed = 0;
    bool anyFixed = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].locked || members[i].paused) {
            fixed += members[i].share;
            anyFixed = true;
        } else {
            free.push_back(i);
        }
    }
    if (free.empty()) return members;
    const std::int64_t available = anyFixed ? 100 - fixed : 100;
    std::int64_t mins = 0;
    std::int64_t maxes = 0;
    for (std::size_t i : free) {
        mins += members[i].min;
        maxes += members[i].max;
    }
    if (available < mins || available > maxes) return members;

    std::vector<AssignmentMember> out = members;
    for (std::size_t i : free) out[i].share = out[i].min;
    std::int64_t total = 0;
    for (const auto& m : out) total += m.share;
    // One point at a time to the lowest share below its maximum, the earliest
    // on a tie.
    for (std::int64_t remaining = 100 - total; remaining > 0; --remaining) {
        AssignmentMember* lowest = nullptr;
        for (std::size_t i : free)
            if (out[i].share < out[i].max && (!lowest || out[i].share < lowest->share)) lowest = &out[i];
        if (!lowest) return members;
        ++lowest->share;
    }
    return out;
}

std::vector<AssignmentMember> AssignmentShares::moving(const std::vector<AssignmentMember>& members,
                                                       const std::string& id, int share) {
    const auto target = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.id == id; });
    if (target == members.end() || target->locked) return members;
    const auto t = static_cast<std::size_t>(target - members.begin());

    std::vector<std::size_t> adjustable;
    std::int64_t lockedOthers = 0;
    std::int64_t mins = 0;
    std::int64_t maxes = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (i == t) continue;
        if (members[i].locked) {
            lockedOthers += members[i].share;
        } else {
            adjustable.push_back(i);
            mins += members[i].min;
            maxes += members[i].max;
        }
    }
    const std::int64_t available = 100 - lockedOthers;
    const std::int64_t lower = std::max<std::int64_t>(target->min, available - maxes);
    const std::int64_t upper = std::min<std::int64_t>(target->max, available - mins);
    if (upper < lower) return members;

    std::vector<AssignmentMember> out = members;
    // Within [lower, upper], which the target's own bounds contain, so it fits an int.
    out[t].share = static_cast<int>(std::min(std::max<std::int64_t>(share, lower), upper));
    std::int64_t total = 0;
    for (const auto& m : out) total += m.share;
    std::int64_t remaining = 100 - total;
    // Round-robin passes from the top of the list; who may move is decided
    // at the start of each pass.
    while (remaining != 0) {
        const int step = remaining > 0 ? 1 : -1;
        std::vector<std::size_t> eligible;
        for (std::size_t i : adjustable)
            if (step > 0 ? out[i].share < out[i].max : out[i].share > out[i].min) eligible.push_back(i);
        if (eligible.empty()) return members;
        for (std::size_t i : eligible) {
            out[i].share += step;
            remaining -= step;
            if (remaining == 0) break;
        }
    }
    return out;
}

}  // namespace tavik
