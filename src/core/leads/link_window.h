#pragma once
// The time windows link figures are read for. A window's bounds are seconds
// since 1970, start included and end excluded.
#include <string>

namespace tavik {

class LinkWindow {
public:
    enum Kind {
        all,    // from 1970 to 1 January 2100 (UTC)
        month,  // the calendar month of a moment, in the user's time zone
    };
    struct Bounds {
        double from = 0;
        double to = 0;
        bool operator==(const Bounds&) const = default;
    };

    // The end of the all-time window: 2100-01-01T00:00:00Z.
    static constexpr double kAllEnd = 4102444800.0;

    constexpr LinkWindow(Kind kind) : kind_(kind) {}  // NOLINT: a window reads as its kind
    Kind kind() const { return kind_; }

    // The window around `now`. `zone` is an IANA zone name; empty means the
    // machine's zone as it is now (TZ first). When no calendar can be made,
    // a month is the 30 days up to `now`.
    Bounds bounds(double now, const std::string& zone = {}) const;

private:
    Kind kind_;
};

}  // namespace tavik
