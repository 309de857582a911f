#include "launch_fixture.h"

#include <gtest/gtest.h>

using tavik::test::tuningFrom;

TEST(LaunchTuning, SlowMotionReadsWholeCNumbersWithinLimits) {
    const struct {
        std::optional<std::string> value;
        double slowMo;
    } cases[] = {
        {std::nullopt, 1}, {"3", 3},     {"2.5", 2.5}, {"0.5", 1}, {"100", 40},   {"abc", 1},
        {" 2", 1},         {"2 ", 1},    {"", 1},      {"nan", 1}, {"inf", 40},   {"-5", 1},
        {"1e1", 10},       {"0x2p1", 4}, {"+7", 7},    {"3,5", 1}, {"1e999", 40}, {"4x", 1},
    };
    for (const auto& c : cases) {
        std::map<std::string, std::string> environment;
        if (c.value) environment["TAVIK_DREAM_SLOW"] = *c.value;
        EXPECT_EQ(tuningFrom(environment).exitSlowMo(), c.slowMo) << (c.value ? "\"" + *c.value + "\"" : "unset");
    }
}

TEST(LaunchTuning, HoldOnlyForTheTextOne) {
    EXPECT_FALSE(tuningFrom({}).hold());
    EXPECT_TRUE(tuningFrom({{"TAVIK_DREAM_HOLD", "1"}}).hold());
    for (const char* value : {"true", "yes", "01", " 1", "1 ", "", "0"}) {
        EXPECT_FALSE(tuningFrom({{"TAVIK_DREAM_HOLD", value}}).hold()) << "\"" << value << "\"";
    }
}
