#include "core/messaging/inbox_priority_queue.h"

#include "core/platform/time_format.h"

#include <cmath>
#include <string>
#include <unordered_set>

namespace tavik {
namespace {

constexpr std::int64_t kExpiringRank = 300;
constexpr std::int64_t kClosingRank = 200;

bool priorityRowFollowsUp(const ThreadRowModel& row) { return row.triage && row.triage->action == "followup"; }

struct PriorityQueueTexts {
    std::string_view title;
    std::string_view explanation;
    std::string_view emptyTitle;
};

// In the enumeration's order.
constexpr std::array<PriorityQueueTexts, 6> kPriorityQueueTexts{{
    {"All priority", "All priority conversations, most urgent first. A conversation appears only once here.",
     "You're all caught up"},
    {"Follow-ups due", "Recent activity needing attention, followed by scheduled follow-ups due today or overdue.",
     "No follow-ups due today"},
    {"Expiring soon", "Conversations whose reply window closes within the hour.", "No windows expiring soon"},
    {"Closing soon", "Conversations whose reply window closes within four hours.", "No windows closing soon"},
    {"Needs reply", "People waiting for your reply.", "No replies waiting"},
    {"Gone quiet", "Conversations that have gone quiet and need a follow-up.", "No conversations have gone quiet"},
}};

const PriorityQueueTexts& priorityQueueTexts(InboxPriorityQueue q) {
    return kPriorityQueueTexts[static_cast<std::size_t>(q)];
}

}  // namespace

std::string_view InboxPriorityQueues::title(InboxPriorityQueue q) { return priorityQueueTexts(q).title; }

std::string_view InboxPriorityQueues::explanation(InboxPriorityQueue q) { return priorityQueueTexts(q).explanation; }

std::string_view InboxPriorityQueues::emptyTitle(InboxPriorityQueue q) { return priorityQueueTexts(q).emptyTitle; }

bool InboxPriorityQueues::holds(InboxPriorityQueue q, const ThreadRowModel& r) {
    switch (q) {
        case InboxPriorityQueue::all:
            // Every row sits in follow-ups or needs-reply.
            return true;
        case InboxPriorityQueue::expiring:
            return r.triage && r.triage->rank >= kExpiringRank;
        case InboxPriorityQueue::closing:
            return r.triage && r.triage->rank >= kClosingRank && r.triage->rank < kExpiringRank;
        case InboxPriorityQueue::followUps:
            return priorityRowFollowsUp(r);
        case InboxPriorityQueue::reply:
            return !priorityRowFollowsUp(r);
        case InboxPriorityQueue::quiet:
            return priorityRowFollowsUp(r) && r.quietSince.has_value();
    }
    return false;
}

std::vector<InboxGroup> InboxPriorityQueues::groups(const std::vector<ThreadRowRef>& rows) {
    std::vector<InboxGroup> out;
    out.reserve(kGroupOrder.size());
    for (auto q : kGroupOrder) {
        InboxGroup g{std::string(id(q)), std::string(title(q)), {}, std::nullopt};
        for (const auto& row : rows)
            if (holds(q, *row)) g.rows.push_back(row);
        out.push_back(std::move(g));
    }
    return out;
}

bool InboxPriorityQueues::includes(const ThreadRowModel& row) { return !row.triage || row.triage->attention; }

std::vector<ThreadRowRef> InboxPriorityQueues::rows(InboxPriorityQueue q, const std::vector<InboxGroup>& in) {
    std::vector<ThreadRowRef> out;
    std::unordered_set<std::string_view> seen;
    for (const auto& group : in) {
        const auto queue = parse(group.id);
        if (!queue || *queue == InboxPriorityQueue::all) continue;
        if (q != InboxPriorityQueue::all && *queue != q) continue;
        for (const auto& row : group.rows)
            if (seen.insert(row->id).second) out.push_back(row);
    }
    return out;
}

std::map<InboxPriorityQueue, std::int64_t> InboxPriorityQueues::counts(const std::vector<InboxGroup>& in) {
    std::map<InboxPriorityQueue, std::int64_t> out;
    for (const auto& group : in) {
        const auto queue = parse(group.id);
        if (queue && *queue != InboxPriorityQueue::all) out[*queue] += static_cast<std::int64_t>(group.rows.size());
    }
    out[InboxPriorityQueue::all] = static_cast<std::int64_t>(rows(InboxPriorityQueue::all, in).size());
    return out;
}

std::vector<InboxPriorityQueue> InboxPriorityQueues::visible(const std::map<InboxPriorityQueue, std::int64_t>& counts,
                                                             InboxPriorityQueue selected) {
    std::vector<InboxPriorityQueue> out;
    for (auto q : kAll) {
        const bool always =
            q == InboxPriorityQueue::all || q == InboxPriorityQueue::followUps || q == InboxPriorityQueue::reply;
        const auto count = counts.find(q);
        if (always || q == selected || (count != counts.end() && count->second >= 1)) out.push_back(q);
    }
    return out;
}

bool InboxPriorityQueues::followUpDueToday(const ThreadRowModel& row, double now, const TimeFormat& calendar) {
    if (row.automaticFollowUp) return true;
    if (!row.followUpAt || !std::isfinite(*row.followUpAt)) return false;
    const auto tomorrow = calendar.nextDayStart(now);
    return tomorrow && *row.followUpAt < *tomorrow;
}

}  // namespace tavik
