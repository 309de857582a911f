#include "core/store/usage_counters.h"
#include "core/platform/atomic_file.h"
#include "core/util/clock.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <thread>

namespace tavik {

class UsageCountersTest : public ::testing::Test {
protected:
    nlohmann::json onDisk() { return nlohmann::json::parse(readFile(file).value_or("null"), nullptr, false); }
    test::TempDir dir;
    std::filesystem::path file = dir.path() / "usage.json";
    ManualClock clock{1'700'000'000.123};
};

TEST_F(UsageCountersTest, FirstPositiveBumpStampsItsFirstCounter) {
    UsageCounters c(file, clock);
    c.bump("boards.created", 1);
    EXPECT_EQ(c.count("boards.created"), 1);
    EXPECT_EQ(c.count("first.boards.created"), 1'700'000'000'123);
    clock.advance(60);
    c.bump("boards.created", 1);
    EXPECT_EQ(c.count("first.boards.created"), 1'700'000'000'123);
    EXPECT_EQ(onDisk(), nlohmann::json({{"boards.created", 2}, {"first.boards.created", 1'700'000'000'123}}));
    EXPECT_EQ(readFile(file)->find('\n'), std::string::npos);
}

TEST_F(UsageCountersTest, ZeroNegativeAndLaunchesNeverStampFirst) {
    UsageCounters c(file, clock);
    c.bump("launches", 1);
    c.bump("brain.deeper", 0);
    c.bump("gateway.busy", -2);
    EXPECT_EQ(c.counts(),
              (std::map<std::string, std::int64_t>{{"launches", 1}, {"brain.deeper", 0}, {"gateway.busy", -2}}));
    c.bump("brain.deeper", 1);
    EXPECT_EQ(c.count("first.brain.deeper"), 1'700'000'000'123);
}

TEST_F(UsageCountersTest, CountersSurviveARestartAndDamagedFilesAreReplaced) {
    {
        UsageCounters c(file, clock);
        c.bump("launches", 3);
    }
    EXPECT_EQ(UsageCounters(file, clock).count("launches"), 3);

    for (const char* damaged : {"[1,2]", "{\"launches\":\"many\"}", "not json"}) {
        ASSERT_TRUE(writeFileAtomically(file, damaged).empty());
        UsageCounters c(file, clock);
        EXPECT_TRUE(c.counts().empty()) << damaged;
        c.bump("opened.askworld", 1);
        EXPECT_EQ(onDisk().size(), 2u) << damaged;
    }
}

TEST_F(UsageCountersTest, ConcurrentBumpsAreExactAndTheFileStaysWhole) {
    UsageCounters c(file, clock);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) c.bump("job.reply", 1);
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(c.count("job.reply"), 200);
    EXPECT_EQ(onDisk()["job.reply"], 200);
}

}  // namespace tavik
