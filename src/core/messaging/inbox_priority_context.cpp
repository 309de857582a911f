#include "core/messaging/inbox_priority_context.h"

#include "core/messaging/inbox_priority_queue.h"
#include "core/messaging/thread_row_model.h"
#include "core/platform/time_format.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace tavik {
namespace {

// A whole, non-negative count for a duration already divided into units:
// truncated (or rounded up), and clamped so the conversion to an integer is
// always defined. Not a number is 0.
std::int64_t priorityWholeCount(double units) {
    if (!(units > 0)) return 0;
    // 2^63: the first double past every 64-bit whole number.
    constexpr double kPastLargest = 9223372036854775808.0;
    if (units >= kPastLargest) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(units);
}

}  // namespace

std::string InboxPriorityContext::elapsed(double seconds) {
    if (!(seconds >= 60)) return "<1m";
    if (seconds < 3600) return std::to_string(priorityWholeCount(seconds / 60)) + "m";
    if (seconds < 86400) return std::to_string(priorityWholeCount(seconds / 3600)) + "h";
    return std::to_string(priorityWholeCount(seconds / 86400)) + "d";
}

std::string InboxPriorityContext::remaining(double seconds) {
    std::int64_t minutes = priorityWholeCount(std::ceil(seconds / 60));
    if (minutes < 1) minutes = 1;
    if (minutes < 60) return std::to_string(minutes) + "m";
    const auto hours = minutes / 60;
    const auto rest = minutes % 60;
    if (rest == 0) return std::to_string(hours) + "h";
    return std::to_string(hours) + "h " + std::to_string(rest) + "m";
}

InboxPriorityContext InboxPriorityContext::make(const ThreadRowModel& row, double now) {
    return make(row, now, TimeFormat::shared());
}

InboxPriorityContext InboxPriorityContext::make(const ThreadRowModel& row, double now, const TimeFormat& calendar) {
    if (row.triage) return {row.triage->label(), std::nullopt, row.triage->explanation()};

    std::string reason;
    // A reminder time that is not a real instant has no time of day to show.
    const bool reminderDue =
        row.followUpAt && std::isfinite(*row.followUpAt) && InboxPriorityQueues::followUpDueToday(row, now, calendar);
    if (reminderDue) {
        const double at = *row.followUpAt;
        reason =
            at <= now ? "Your reminder · overdue " + elapsed(now - at) : "Your reminder · today " + calendar.clock(at);
    } else if (row.automaticFollowUp) {
        const auto& followUp = *row.automaticFollowUp;
        if (followUp.reason == "resource_clicked") {
            reason = "Opened resource " + elapsed(now - followUp.sentAt);
        } else if (followUp.reason == "call_unpaid") {
            reason = "Call attended · no matched payment";
        } else {
            reason = "Needs follow-up";
        }
    } else if (row.quietSince) {
        reason = "Quiet " + elapsed(now - *row.quietSince);
    } else if (!row.outbound && row.lastInboundAt) {
        reason = "Waiting " + elapsed(now - *row.lastInboundAt);
    } else {
        reason = "Replied";
    }

    InboxPriorityContext out;
    std::string tail;
    if (!row.windowExpiresAt) {
        tail = "Reply window availability is unknown.";
    } else if (*row.windowExpiresAt <= now) {
        out.window = "Window closed";
        tail = "The standard reply window has closed. Check the conversation's available actions.";
    } else {
        out.window = remaining(*row.windowExpiresAt - now) + " left";
        tail = "Reply window: " + *out.window + ".";
    }
    out.explanation = reason + ". " + tail;
    out.reason = std::move(reason);
    return out;
}

}  // namespace tavik
