#include "core/health/trail.h"
#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace tavik {

TEST(TrailTest, KeepsTheLastTwentyFourStampedInLocalTime) {
    const char* previous = std::getenv("TZ");
    std::string saved = previous ? previous : "";
    setenv("TZ", "UTC", 1);
    tzset();
    ManualClock clock(1'700'000'000.0 - (1'700'000'000 % 86400) + 9 * 3600 + 5 * 60 + 7.9);  // 09:05:07 UTC
    Trail trail(clock);
    for (int i = 1; i <= 30; ++i) trail.mark("step " + std::to_string(i));
    auto items = trail.items();
    ASSERT_EQ(items.size(), 24u);
    EXPECT_EQ(items.front(), "09:05:07 step 7");
    EXPECT_EQ(items.back(), "09:05:07 step 30");
    if (previous)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

}  // namespace tavik
