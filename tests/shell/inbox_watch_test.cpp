#include "core/shell/inbox_watch.h"

#include "core/util/delay_scheduler.h"
#include "support/inbox_model_fixture.h"

#include <gtest/gtest.h>

#include <future>

namespace tavik::test {
namespace {

class InboxWatchTest : public InboxModelTest {
protected:
    // Until the watch's count has come back to the test's main thread.
    void drainUntil(const std::function<bool()>& done) {
        const auto give = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (MainThread::drain() == 0) MainThread::waitForWork(std::chrono::milliseconds(2));
            ASSERT_LT(std::chrono::steady_clock::now(), give) << "the watch never reported";
        }
    }

    ManualDelayScheduler scheduler;
    std::vector<std::optional<int>> counts;
    std::vector<int> mentions;
    std::string identity = "mia@ex.com|t";
};

TEST_F(InboxWatchTest, TheBadgeFollowsTheAllSegmentAndMentionsAreCountedForTheMember) {
    lead("p1", "Anne");
    lead("p2", "Ben");
    InboxModel& model = open();
    std::atomic<int> asked{0};
    InboxWatch watch({model, scheduler, [&](std::optional<int> n) { counts.push_back(n); },
                      [&](int n) { mentions.push_back(n); },
                      [&](const std::string& member) {
                          ++asked;
                          return member == "m1" ? std::int64_t(4) : 0;
                      },
                      [&] { return identity; }, [] { return std::string("m1"); }});
    EXPECT_EQ(counts, (std::vector<std::optional<int>>{2}));
    drainUntil([&] { return !mentions.empty(); });
    EXPECT_EQ(mentions, std::vector<int>{4});

    lead("p3", "Cleo");
    settle();
    scheduler.advance(0);
    EXPECT_EQ(counts.back(), 3);

    // The same key asks nothing again; a new read stamp does.
    const int before = asked;
    watch.refresh();
    EXPECT_EQ(asked, before);
    model.teamReadStamp.set(model.teamReadStamp.get() + 1);
    scheduler.advance(0);
    watch.refresh();
    drainUntil([&] { return asked > before; });
}

TEST_F(InboxWatchTest, ACountFromAnAccountThatSignedOutIsDropped) {
    InboxModel& model = open();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> started;
    {
        InboxWatch watch({model, scheduler, nullptr, [&](int n) { mentions.push_back(n); },
                          [&](const std::string&) {
                              started.set_value();
                              released.wait();
                              return std::int64_t(9);
                          },
                          [&] { return identity; }, [] { return std::string("m1"); }});
        started.get_future().wait();
        identity = "leo@ex.com|t";  // another account signed in meanwhile
        release.set_value();
        // The count's hand-back to the main thread is the one work item posted.
        int ran = 0;
        drainUntil([&] { return (ran += MainThread::drain()) > 0; });
        EXPECT_TRUE(mentions.empty());
    }
}

}  // namespace
}  // namespace tavik::test
