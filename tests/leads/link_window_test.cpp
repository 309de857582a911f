// Link windows: the all-time window and calendar months in a time zone,
// across daylight-saving changes and a month whose midnight does not exist.
#include "core/leads/link_window.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <string>
#include <vector>

namespace tavik {
namespace {

TEST(LinkWindowTest, AllTimeRunsFrom1970To2100) {
    EXPECT_EQ(LinkWindow(LinkWindow::all).bounds(1'772'319'600, "Europe/Berlin"), (LinkWindow::Bounds{0, 4102444800}));
    EXPECT_EQ(LinkWindow(LinkWindow::all).bounds(0), (LinkWindow::Bounds{0, 4102444800}));
}

TEST(LinkWindowTest, AMonthIsItsCalendarMonthInTheZone) {
    struct Case {
        const char* why;
        std::string zone;
        double now;
        LinkWindow::Bounds expected;
    };
    const std::vector<Case> cases = {
        // 1 March 00:00 CET is the first moment of March; April starts in
        // summer time, an hour earlier in UTC.
        {"first moment", "Europe/Berlin", 1'772'319'600, {1'772'319'600, 1'774'994'400}},
        {"last second of February", "Europe/Berlin", 1'772'319'599, {1'769'900'400, 1'772'319'600}},
        {"mid-month", "Europe/Berlin", 1'773'000'000, {1'772'319'600, 1'774'994'400}},
        {"December runs into the next year", "UTC", 1'797'000'000, {1'796'083'200, 1'798'761'600}},
        // The same instant is still October in New York.
        {"zone decides the month", "America/New_York", 1'793'505'600 - 60, {1'790'827'200, 1'793'505'600}},
        // Asunción skipped 1 October 2023 00:00: the month starts at 01:00.
        {"skipped midnight", "America/Asuncion", 1'697'328'000, {1'696'132'800, 1'698'807'600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LinkWindow(LinkWindow::month).bounds(c.now, c.zone), c.expected);
    }
}

// Without a zone the window follows the machine's zone as it is now.
TEST(LinkWindowTest, NoZoneMeansTheMachinesZoneNow) {
    const char* was = std::getenv("TZ");
    const std::string previous = was ? was : "";
    const double now = 1'793'505'600 - 60;  // 1 November 04:59 UTC
    setenv("TZ", "America/New_York", 1);
    const auto newYork = LinkWindow(LinkWindow::month).bounds(now);
    setenv("TZ", "UTC", 1);
    const auto utc = LinkWindow(LinkWindow::month).bounds(now);
    if (was)
        setenv("TZ", previous.c_str(), 1);
    else
        unsetenv("TZ");
    EXPECT_EQ(newYork, LinkWindow(LinkWindow::month).bounds(now, "America/New_York"));
    EXPECT_EQ(utc, (LinkWindow::Bounds{1'793'491'200, 1'796'083'200}));
}

}  // namespace
}  // namespace tavik
