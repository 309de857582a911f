#include "core/messaging/follow_up_badge_state.h"

#include "core/platform/time_format.h"

namespace tavik {

FollowUpBadgeState FollowUpBadgeState::at(double due, double now, const std::optional<std::string>& reason,
                                          const TimeFormat& format) {
    FollowUpBadgeState s;
    if (due > now) {
        s.state = State::scheduled;
        s.text = "Follow-up scheduled";
        s.glyph = "bell.fill";
    } else {
        s.state = now - due < kDueWindow ? State::dueNow : State::overdue;
        s.text = s.state == State::dueNow ? "Follow-up due now" : "Follow-up overdue";
        s.glyph = "bell.badge.fill";
    }
    s.tooltip = reason ? *reason : s.text + ": " + format.dateTime(due) + ".";
    return s;
}

}  // namespace tavik
