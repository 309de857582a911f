// The reply window's phrase, share and openness at the edges of its table,
// and the one shared clock every countdown reads.
#include "core/messaging/messaging_window.h"
#include "core/messaging/window_clock.h"
#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tavik {
namespace {

constexpr double kWindowNow = 1'700'000'000;

TEST(MessagingWindow, PhraseShareAndOpennessByTimeLeft) {
    struct WindowCase {
        double left;
        const char* phrase;
        bool open;
        double fraction;
    };
    const std::vector<WindowCase> cases = {
        {-5'000, "The 24-hour reply window has closed", false, 0},
        {0, "The 24-hour reply window has closed", false, 0},
        {0.25, "1m left to reply", true, 0.25 / 86'400},
        {30, "1m left to reply", true, 30.0 / 86'400},
        {119, "1m left to reply", true, 119.0 / 86'400},
        {120, "2m left to reply", true, 120.0 / 86'400},
        {3'599, "59m left to reply", true, 3'599.0 / 86'400},
        {3'600, "1h left to reply", true, 3'600.0 / 86'400},
        {7'199.5, "1h left to reply", true, 7'199.5 / 86'400},
        {86'399, "23h left to reply", true, 86'399.0 / 86'400},
        {86'400, "24h left to reply", true, 1},
        {100'000, "24h left to reply", true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        const MessagingWindow window{kWindowNow + c.left};
        EXPECT_EQ(window.phrase(kWindowNow), c.phrase);
        EXPECT_EQ(window.isOpen(kWindowNow), c.open);
        EXPECT_DOUBLE_EQ(window.remaining(kWindowNow), c.left);
        EXPECT_DOUBLE_EQ(window.fraction(kWindowNow), c.fraction);
    }
    // An end that is no number is closed in every answer.
    const MessagingWindow broken{std::numeric_limits<double>::quiet_NaN()};
    EXPECT_FALSE(broken.isOpen(kWindowNow));
    EXPECT_EQ(broken.phrase(kWindowNow), "The 24-hour reply window has closed");
    EXPECT_EQ(broken.fraction(kWindowNow), 0);
}

TEST(WindowClock, MovesOnlyOnTicksAndTellsOnlyRealChanges) {
    ManualClock clock(kWindowNow);
    auto& shared = WindowClock::shared();
    shared.useClock(&clock);
    EXPECT_EQ(shared.now().get(), kWindowNow);
    std::vector<double> heard;
    const auto listening = shared.now().observe([&](const double& now) { heard.push_back(now); });

    clock.advance(12);
    EXPECT_EQ(shared.now().get(), kWindowNow) << "the clock moves only on a tick";
    shared.tick();
    shared.tick();  // nothing moved since: nobody hears it
    clock.advance(30);
    shared.tick();
    EXPECT_EQ(heard, (std::vector<double>{kWindowNow + 12, kWindowNow + 42}));

    // Back on the system clock, `now` follows at once.
    shared.useClock(nullptr);
    EXPECT_NEAR(shared.now().get(), Clock::system().now(), 5);
    EXPECT_EQ(heard.size(), 3u);
}

}  // namespace
}  // namespace tavik
