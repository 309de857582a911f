#include "core/platform/time_format.h"

#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace tavik::test {
namespace {

// Berlin wall-clock instants (seconds since 1970).
constexpr double kTuesdayNoon = 1773140400;      // 2026-03-10 12:00
constexpr double kAfterMidnight = 1773097500;    // 2026-03-10 00:05
constexpr double kBeforeMidnight = 1773096900;   // 2026-03-09 23:55
constexpr double kNewYearsEveNoon = 1767178800;  // 2025-12-31 12:00
constexpr double kDecember30 = 1767092400;       // 2025-12-30 12:00
constexpr double kTomorrow = 1773219600;         // 2026-03-11 10:00
constexpr double kNewYearsDay = 1767258000;      // 2026-01-01 10:00
constexpr double kQuarterToFour = 1773153900;    // 2026-03-10 15:45

// ICU puts a narrow no-break space before the day period.
std::string plainSpaces(std::string text) {
    for (std::size_t at; (at = text.find("\u202F")) != std::string::npos;) text.replace(at, 3, " ");
    return text;
}

TEST(TimeFormatTest, DayLabelsInBerlin) {
    ManualClock clock(kTuesdayNoon);
    TimeFormat format("Europe/Berlin", "en_US", clock);
    EXPECT_EQ(format.day(kAfterMidnight), "Today");
    EXPECT_EQ(format.day(kBeforeMidnight), "Yesterday");
    EXPECT_EQ(format.day(kTomorrow), "11 March");
    EXPECT_EQ(format.day(kNewYearsEveNoon), "31 December 2025");
    clock.set(kNewYearsDay);
    EXPECT_EQ(format.day(kNewYearsEveNoon), "Yesterday");
    EXPECT_EQ(format.day(kDecember30), "30 December 2025");
    EXPECT_EQ(format.dayStart(kQuarterToFour), 1773097200);
    // Kept labels follow the clock into the next day.
    clock.set(kTomorrow);
    EXPECT_EQ(format.day(kAfterMidnight), "Yesterday");
    EXPECT_EQ(format.day(kBeforeMidnight), "9 March");
    const auto line = format.line(kQuarterToFour);
    EXPECT_EQ(line.clock, format.clock(kQuarterToFour));
    EXPECT_EQ(line.dayStart, 1773097200);
    EXPECT_EQ(line.day, "Yesterday");
}

TEST(TimeFormatTest, ClockAndDateTimeFollowTheLocale) {
    ManualClock clock(kTuesdayNoon);
    TimeFormat us("Europe/Berlin", "en_US", clock);
    EXPECT_EQ(plainSpaces(us.clock(kQuarterToFour)), "3:45 PM");
    EXPECT_EQ(plainSpaces(us.dateTime(kQuarterToFour)), "Mar 10, 2026, 3:45 PM");
    TimeFormat german("Europe/Berlin", "de_DE", clock);
    EXPECT_EQ(german.clock(kQuarterToFour), "15:45");
    TimeFormat utc("UTC", "en_US", clock);
    EXPECT_EQ(plainSpaces(utc.clock(kQuarterToFour)), "2:45 PM");
}

// The spring change in Berlin makes 29 March 2026 a day of 23 hours: the next
// day still starts at the local midnight, not 24 hours after this one began.
TEST(TimeFormatTest, NextDayStartIsTheNextLocalMidnightAcrossSpringForward) {
    constexpr double kSpringDayStart = 1774738800;  // 2026-03-29 00:00 CET
    constexpr double kSpringMorning = 1774771200;   // 2026-03-29 10:00 CEST
    constexpr double kSpringLate = 1774819800;      // 2026-03-29 23:30 CEST
    constexpr double kNextMidnight = 1774821600;    // 2026-03-30 00:00 CEST
    ManualClock clock(kSpringMorning);
    TimeFormat format("Europe/Berlin", "en_US", clock);
    EXPECT_EQ(format.dayStart(kSpringMorning), kSpringDayStart);
    for (double at : {kSpringDayStart, kSpringMorning, kSpringLate}) EXPECT_EQ(format.nextDayStart(at), kNextMidnight);
    EXPECT_EQ(kNextMidnight - kSpringDayStart, 23 * 3600.0);
    EXPECT_EQ(format.nextDayStart(kNextMidnight), kNextMidnight + 24 * 3600.0);
    EXPECT_EQ(format.nextDayStart(kQuarterToFour), 1773097200 + 24 * 3600.0);
    EXPECT_FALSE(format.nextDayStart(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(format.nextDayStart(std::numeric_limits<double>::infinity()));
}

// The database queue and the UI thread format through one instance at once.
TEST(TimeFormatTest, FormatsFromTwoThreadsAtOnce) {
    ManualClock clock(kTuesdayNoon);
    TimeFormat format("Europe/Berlin", "en_US", clock);
    const std::string clockText = format.clock(kQuarterToFour);
    const std::string dayText = format.day(kNewYearsEveNoon);
    std::vector<std::thread> threads;
    std::vector<int> wrong(2, 0);
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 2000; ++i) {
                if (format.clock(kQuarterToFour) != clockText) ++wrong[t];
                if (format.day(kNewYearsEveNoon) != dayText) ++wrong[t];
                if (format.dayStart(kQuarterToFour) != 1773097200) ++wrong[t];
                if (format.line(kQuarterToFour + i * 61).dayStart < 1773097200) ++wrong[t];
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace tavik::test
