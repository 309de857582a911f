#pragma once
// The calendar the composer's scheduler reasons in: the user's locale and time
// zone (or the ones a test names). Moments are seconds since 1970; a "day" is
// the local calendar day that holds a moment. The scheduler card draws its
// month grid, weekday heads and zone words from the same object, so what the
// card shows and what the scheduler computes never disagree.
//
// Every call is serialised: an ICU calendar keeps working state inside it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class Clock;

class ScheduleCalendar {
public:
    // `zone` is an IANA time-zone id and `locale` an ICU locale id; empty
    // means the system's. `clock` gives "now" for the zone's abbreviation.
    ScheduleCalendar(const std::string& zone, const std::string& locale, const Clock& clock);
    ~ScheduleCalendar();
    ScheduleCalendar(const ScheduleCalendar&) = delete;
    ScheduleCalendar& operator=(const ScheduleCalendar&) = delete;

    // The system's zone and locale on the system clock, made on first use.
    static std::shared_ptr<const ScheduleCalendar> system();

    const std::string& zoneId() const;
    const Clock& clock() const;

    // The local hour (0-23) and minute of a moment.
    struct HourMinute {
        int hour = 9;
        int minute = 0;
        bool operator==(const HourMinute&) const = default;
    };
    HourMinute hourMinute(double at) const;

    // `hour`:`minute`:00 on the local day that holds `day`. A time a
    // daylight-saving jump skips moves forward to the next existing time; a
    // repeated one takes its first occurrence. Nothing when the calendar
    // cannot form the date (a moment that is not finite).
    std::optional<double> onDay(double day, int hour, int minute) const;
    // The same local clock time `days` calendar days later (or earlier).
    std::optional<double> addDays(double at, int days) const;
    // The start of the local day that holds `at`.
    double startOfDay(double at) const;

    // The month grid: the first moment of the month that holds `at`, its
    // number of days, and the blank cells before day 1 given the locale's
    // first weekday.
    struct Month {
        double start = 0;
        int days = 30;
        int lead = 0;
    };
    Month month(double at) const;
    // The start of day `day` (1-based) of the month starting at `monthStart`.
    std::optional<double> dayOfMonth(double monthStart, int day) const;
    // The month start moved by `months` (across year ends).
    std::optional<double> addMonths(double monthStart, int months) const;
    // 1 (Sunday) to 7 (Saturday), as the calendar numbers weekdays.
    int firstWeekday() const;
    int weekday(double at) const;
    // The locale's short weekday names, listed from Sunday.
    std::vector<std::string> shortWeekdays() const;
    // Column heads of the grid: the short names starting at the first weekday.
    std::vector<std::string> weekdayHeads() const;

    // "New York (EST)": the last piece of the zone id with "_" as spaces, and
    // the zone's abbreviation at the clock's present moment when it has one
    // that differs from the place ("UTC" rather than "UTC (UTC)").
    std::string zoneWords() const;
    std::string zoneWords(double at) const;

    // Texts in the locale: the abbreviated date and short time ("Jan 5, 2026,
    // 9:00 AM"); the short time alone; the month's full name and year; the full
    // date without a time; and the card's summary (abbreviated weekday, month,
    // day, hour with its AM/PM marker and minute).
    std::string dateTime(double at) const;
    std::string timeOnly(double at) const;
    std::string monthTitle(double at) const;
    std::string fullDate(double at) const;
    std::string summary(double at) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tavik
