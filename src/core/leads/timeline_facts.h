#pragma once
// What a timeline line says about one event: its display kind (system stage
// events and call events are told apart further than their stored kind),
// whether it is a call, a payment or a sent resource, its headline, its
// detail and attribution lines, a call's scheduled time, and the overview's
// three figures. Pure functions over the events; kinds, tables and titles
// compare as exact, case-sensitive texts.
#include "core/messaging/timeline_event.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TimelineFacts {
public:
    TimelineFacts() = delete;

    // The kind a line is drawn and filtered as: "entered" for the system's
    // first-seen stage event, "call_booked", "call_rescheduled" or
    // "call_activity" for booking-system call events, the stored kind
    // otherwise.
    static std::string kind(const TimelineEvent& event);
    static bool isCall(const TimelineEvent& event);
    static bool isPayment(const TimelineEvent& event);
    // A sent link or video, or a click on one: drawn with a resource card.
    static bool isResource(const TimelineEvent& event);

    // The line under the title; empty for stage, tag and assistant lines.
    static std::string detail(const TimelineEvent& event);
    // Tracked sends, tracked clicks and distinct calls booked, in that order.
    static std::array<int, 3> counts(const std::vector<TimelineEvent>& events);
    static std::string title(const TimelineEvent& event);
    // Who or what did it; never empty.
    static std::string attribution(const TimelineEvent& event);

    struct CallRecord {
        std::string title;
        std::string detail;  // "Scheduled for " and the moment
        bool operator==(const CallRecord&) const = default;
    };
    // A call's label and scheduled time, when its detail ends in " · " and
    // an ISO 8601 internet date-time. `zone` (IANA id) and `locale` (ICU id)
    // are empty for the user's own.
    static std::optional<CallRecord> callRecord(const TimelineEvent& event, const std::string& zone = "",
                                                const std::string& locale = "");

    // The overview's sentence for who sent the first recorded message: "out"
    // (the team) or "in" (the lead); nothing for any other direction.
    static std::optional<std::string> contact(const std::string& direction);
};

}  // namespace tavik
