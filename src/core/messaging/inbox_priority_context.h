#pragma once
// The reason line of a row in the priority view: a short reason, the reply
// window's remaining time when it matters, and a longer explanation. The
// inbox's build pass makes one for every priority row.
//
// Durations come from real times, but a stray infinite or huge value must
// still read as text: the whole count (days, minutes) is clamped to the
// largest 64-bit whole number, so an infinite wait reads "9223372036854775807d"
// and an infinite window "153722867280912930h 7m"; not a number reads as
// "<1m" elapsed and "1m" remaining.
#include <optional>
#include <string>

namespace tavik {

class TimeFormat;
struct ThreadRowModel;

struct InboxPriorityContext {
    std::string reason;
    std::optional<std::string> window;
    std::string explanation;

    bool operator==(const InboxPriorityContext&) const = default;

    // The row's reason line at `now`; reminders are judged and their time of
    // day written in `calendar`'s zone and locale (the system's by default).
    static InboxPriorityContext make(const ThreadRowModel& row, double now);
    static InboxPriorityContext make(const ThreadRowModel& row, double now, const TimeFormat& calendar);

    // How long ago, truncated: "<1m" below a minute (and for negative
    // durations), else minutes, hours or days ("2d").
    static std::string elapsed(double seconds);
    // How long is left, minutes rounded up, at least "1m": "45m", "1h",
    // "2h 5m".
    static std::string remaining(double seconds);
};

}  // namespace tavik
