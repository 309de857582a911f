#pragma once
// The end of one conversation's 24-hour reply window and what it means at a
// given moment: open or not, seconds left, the short phrase screens show and
// the share of the day that is left. A conversation without a stored end has
// no window at all (an empty optional), and screens show neither ring nor
// phrase for it.
#include <string>

namespace tavik {

struct MessagingWindow {
    static constexpr double kDaySeconds = 86'400;

    double expiresAt = 0;  // seconds since 1970

    // Open strictly before its end: a window that ends at `now` is closed.
    bool isOpen(double now) const;
    // Negative once closed.
    double remaining(double now) const;
    // "12m left to reply", "5h left to reply", "24h left to reply" (also for
    // more than a day) or "The 24-hour reply window has closed".
    std::string phrase(double now) const;
    // Remaining over one day, held to [0, 1]: the ring's filled share.
    double fraction(double now) const;

    bool operator==(const MessagingWindow&) const = default;
};

}  // namespace tavik
