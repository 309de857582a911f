#include "core/health/health_log.h"
#include "core/store/persist.h"
#include "core/store/store_faults.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik {

class HealthLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.resetForTesting();
        MainThread::drain();
    }
    HealthLog log;
};

TEST_F(HealthLogTest, RingKeepsFiftyAndRecentGivesLastTwenty) {
    EXPECT_TRUE(log.recent().empty());
    for (int i = 1; i <= 60; ++i) log.note("a", "n" + std::to_string(i), false);
    auto entries = log.entries();
    ASSERT_EQ(entries.size(), 50u);
    EXPECT_EQ(entries.front().message, "n11");
    auto recent = log.recent();
    ASSERT_EQ(recent.size(), 20u);
    EXPECT_EQ(recent.front()["message"], "n41");
    EXPECT_EQ(recent.back()["message"], "n60");
    EXPECT_EQ(recent.front().size(), 3u);
}

TEST_F(HealthLogTest, CallbackOnlyOnRealChangesOfTheDegradedSet) {
    std::vector<std::vector<std::string>> calls;
    auto heard = log.observeDegraded([&](const std::set<std::string>& s) { calls.push_back({s.begin(), s.end()}); });
    log.note("storewatch", "foreign write", true);
    log.note("storewatch", "again", true);  // already degraded
    log.note("index", "rebuilt", false);    // does not degrade
    log.note("index", "cannot open", true);
    log.clear("secrets");  // not degraded: nothing
    log.clear("storewatch");
    MainThread::drain();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"storewatch"}));
    EXPECT_EQ(calls[1], (std::vector<std::string>{"index", "storewatch"}));
    EXPECT_EQ(calls[2], (std::vector<std::string>{"index"}));
    EXPECT_EQ(log.degraded(), (std::vector<std::string>{"index"}));
}

TEST_F(HealthLogTest, CallbackInstalledAfterTheNoteStillHearsIt) {
    log.note("secrets", "100% failed %s", true);
    std::vector<std::string> got;
    auto heard = log.observeDegraded([&](const std::set<std::string>& s) { got.assign(s.begin(), s.end()); });
    MainThread::drain();
    EXPECT_EQ(got, (std::vector<std::string>{"secrets"}));
    EXPECT_EQ(log.recent()[0]["message"], "100% failed %s");
}

// A document the store could not save degrades its area here, until it saves.
TEST_F(HealthLogTest, CollectsTheStoresFaults) {
    log.collectStoreFaults();
    test::TempDir dir;
    EXPECT_FALSE(Persist::write("{}", dir.path() / "missing" / "chats.json", "chat"));
    EXPECT_EQ(log.degraded(), std::vector<std::string>{"persist.chat"});
    EXPECT_EQ(log.recent()[0]["subsystem"], "persist.chat");
    EXPECT_TRUE(Persist::write("{}", dir.path() / "chats.json", "chat"));
    EXPECT_TRUE(log.degraded().empty());
    StoreFaults::install({});
}

}  // namespace tavik
