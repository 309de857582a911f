#pragma once
// The clock text and day label that timeline lines, call lists, desk screens
// and delivery receipts show, in the user's locale, calendar and time zone.
// The formatters are built once per instance (building a locale formatter is
// costly) and each use is serialised, because an ICU date formatter keeps a
// working calendar inside it: the database queue and the UI thread may format
// through one instance at the same time. A timeline formats thousands of
// lines at a time, so the texts of each minute of the day and of each day are
// kept once made (the day labels only while today stays today).
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class Clock;

class TimeFormat {
public:
    // `zone` is an IANA time-zone id and `locale` an ICU locale id; empty
    // means the system's. `clock` says what "today" is.
    TimeFormat(const std::string& zone, const std::string& locale, const Clock& clock);
    ~TimeFormat();
    TimeFormat(const TimeFormat&) = delete;
    TimeFormat& operator=(const TimeFormat&) = delete;

    // The program's instance: system zone, locale and clock, made on first use.
    static TimeFormat& shared();

    // The time of day of `at` (seconds since 1970) in the locale's short time
    // style, without a date ("3:45 PM" in English, United States).
    std::string clock(double at) const;
    // "Today", "Yesterday", else "d MMMM" within the current year and
    // "d MMMM yyyy" otherwise. Future days get no word of their own.
    std::string day(double at) const;
    // The date in the locale's abbreviated style and the time in its short
    // style ("Mar 5, 2024, 3:45 PM").
    std::string dateTime(double at) const;
    // The start of the local calendar day that holds `at`.
    double dayStart(double at) const;
    // The start of the local calendar day after the one that holds `at`: the
    // next local midnight, whatever daylight-saving change lies between.
    // Nothing when the calendar cannot work it out (`at` not finite).
    std::optional<double> nextDayStart(double at) const;

    // The three at once, as a timeline line carries them.
    struct Line {
        std::string clock;
        double dayStart = 0;
        std::string day;
    };
    Line line(double at) const;

private:
    struct Formatters;
    std::unique_ptr<Formatters> f_;
};

}  // namespace tavik
