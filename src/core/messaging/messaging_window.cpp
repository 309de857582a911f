#include "core/messaging/messaging_window.h"

#include <algorithm>
#include <cmath>

namespace tavik {

bool MessagingWindow::isOpen(double now) const { return now < expiresAt; }

double MessagingWindow::remaining(double now) const { return expiresAt - now; }

std::string MessagingWindow::phrase(double now) const {
    const double r = remaining(now);
    // Written so that a window `isOpen` calls closed (an end that is not a
    // number included) never reads as open.
    if (!(r > 0)) return "The 24-hour reply window has closed";
    if (r < 3'600) {
        const auto minutes = std::max<long long>(1, static_cast<long long>(std::trunc(r / 60)));
        return std::to_string(minutes) + "m left to reply";
    }
    if (r < kDaySeconds) return std::to_string(static_cast<long long>(std::trunc(r / 3'600))) + "h left to reply";
    return "24h left to reply";
}

double MessagingWindow::fraction(double now) const {
    const double t = remaining(now) / kDaySeconds;
    if (!(t > 0)) return 0;
    return std::min(t, 1.0);
}

}  // namespace tavik
