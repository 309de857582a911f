#pragma once
// The priority view's six queues, shown as tabs with counts. The assistant's
// triage record on a row (rank, action, attention) decides which queues hold
// it; a row may sit in several queues, and the "all" queue lists each
// conversation once, at its most urgent place. Saved inbox views store a
// queue by its id, so the ids are a stored format ("due" for `reply`).
//
// Pure functions of rows, the current time and a calendar; any thread.
#include "core/messaging/inbox_grouping.h"
#include "core/messaging/thread_row_model.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tavik {

class TimeFormat;

enum class InboxPriorityQueue { all, followUps, expiring, closing, reply, quiet };

struct InboxPriorityQueues {
    // Tab order.
    static constexpr std::array<InboxPriorityQueue, 6> kAll{InboxPriorityQueue::all,      InboxPriorityQueue::followUps,
                                                            InboxPriorityQueue::expiring, InboxPriorityQueue::closing,
                                                            InboxPriorityQueue::reply,    InboxPriorityQueue::quiet};

    // The id, raw value and stored form.
    static constexpr std::string_view id(InboxPriorityQueue q) {
        switch (q) {
            case InboxPriorityQueue::all:
                return "all";
            case InboxPriorityQueue::followUps:
                return "followUps";
            case InboxPriorityQueue::expiring:
                return "expiring";
            case InboxPriorityQueue::closing:
                return "closing";
            case InboxPriorityQueue::reply:
                return "due";
            case InboxPriorityQueue::quiet:
                return "quiet";
        }
        return "all";
    }
    // Exact, case-sensitive; "reply" is no queue.
    static constexpr std::optional<InboxPriorityQueue> parse(std::string_view raw) {
        for (auto q : kAll)
            if (id(q) == raw) return q;
        return std::nullopt;
    }

    static std::string_view title(InboxPriorityQueue q);
    static std::string_view explanation(InboxPriorityQueue q);
    static std::string_view emptyTitle(InboxPriorityQueue q);

    // The five queue groups ("expiring", "closing", "followUps", "due",
    // "quiet"), every one even when empty, each keeping the caller's row
    // order. Time plays no part in which queue a row sits.
    static constexpr std::array<InboxPriorityQueue, 5> kGroupOrder{
        InboxPriorityQueue::expiring, InboxPriorityQueue::closing, InboxPriorityQueue::followUps,
        InboxPriorityQueue::reply, InboxPriorityQueue::quiet};
    static std::vector<InboxGroup> groups(const std::vector<ThreadRowRef>& rows);
    // Whether the queue's group holds the row (`all`: always).
    static bool holds(InboxPriorityQueue q, const ThreadRowModel& row);
    // Whether the row belongs in the priority view at all: no triage record,
    // or one that asks for a person's attention.
    static bool includes(const ThreadRowModel& row);
    // The rows of one queue; for `all` every queue's rows in group order,
    // each conversation once (its first place).
    static std::vector<ThreadRowRef> rows(InboxPriorityQueue q, const std::vector<InboxGroup>& in);
    // Rows per queue; `all` counts distinct conversations. A queue without a
    // group has no entry (read it as 0).
    static std::map<InboxPriorityQueue, std::int64_t> counts(const std::vector<InboxGroup>& in);
    // The tabs to show, in tab order: all, follow-ups and needs-reply always;
    // the others when selected or not empty.
    static std::vector<InboxPriorityQueue> visible(const std::map<InboxPriorityQueue, std::int64_t>& counts,
                                                   InboxPriorityQueue selected);
    // An automatic follow-up is always due; otherwise a reminder before the
    // next local midnight (overdue ones included) in `calendar`'s zone.
    static bool followUpDueToday(const ThreadRowModel& row, double now, const TimeFormat& calendar);
};

}  // namespace tavik
