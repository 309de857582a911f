#pragma once
// What the follow-up bell says at a moment: scheduled before its time, due now
// for 900 seconds from it, overdue after that; its glyph and its tooltip. The
// badge widget and the inbox row's painter draw from this.
#include <optional>
#include <string>

namespace tavik {

class TimeFormat;

struct FollowUpBadgeState {
    enum class State { scheduled, dueNow, overdue };

    State state = State::scheduled;
    std::string text;     // "Follow-up scheduled", "Follow-up due now", "Follow-up overdue"
    std::string glyph;    // system symbol name
    std::string tooltip;  // also the accessibility label

    bool amber() const { return state != State::scheduled; }
    bool operator==(const FollowUpBadgeState&) const = default;

    static constexpr double kDueWindow = 900;

    // The reason, when one is given, is the tooltip; otherwise the state's
    // text, ": ", the due date and time and ".".
    static FollowUpBadgeState at(double due, double now, const std::optional<std::string>& reason,
                                 const TimeFormat& format);
};

}  // namespace tavik
