#include "core/messaging/history_import.h"
#include "instagram_link_fixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

TEST(HistoryImportProgressTest, ToleratesAnyFieldAndWordsEachState) {
    struct Case {
        const char* name;
        json messages;
        std::int64_t expected;
    };
    const std::vector<Case> counts = {
        {"negative", -5, 0},  {"text", "12", 0},          {"whole float", 12.0, 12}, {"fraction", 12.5, 0},
        {"null", nullptr, 0}, {"huge", 1e300, INT64_MAX}, {"plain", 7, 7},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HistoryImportProgress(json{{"status", "running"}, {"messages", c.messages}}).messages, c.expected);
    }
    EXPECT_EQ(HistoryImportProgress(json::object()).status, "not_started");
    EXPECT_EQ(HistoryImportProgress(json{{"status", 3}}).status, "not_started");
    EXPECT_EQ(HistoryImportProgress(json::array()), HistoryImportProgress());

    ManualClock clock(1'000);
    const auto failed = HistoryImportProgress(json{{"status", "failed"}});
    EXPECT_TRUE(failed.needsRetry());
    EXPECT_EQ(failed.title(), "Your import is paused.");
    EXPECT_EQ(failed.detail(clock), "Your progress is saved. Resume when you’re ready, or keep using your inbox.");
    EXPECT_FALSE(HistoryImportProgress(json{{"status", "cancelled"}}).visible());

    const auto waiting = HistoryImportProgress(json{{"status", "running"}, {"retryAt", (1'000 + 60) * 1000.0}});
    EXPECT_EQ(waiting.title(), "Bringing your conversations over.");
    EXPECT_EQ(waiting.detail(clock), "Waiting for Instagram. Your import will continue automatically.");
    clock.advance(60);
    EXPECT_EQ(waiting.detail(clock),
              "Importing up to 30 days of history. New messages can still arrive while we work.");
    EXPECT_EQ(HistoryImportProgress(json{{"status", "queued"}}).detail(clock),
              "Your import is queued. We’ll bring in the recent history Instagram makes available.");
    EXPECT_EQ(HistoryImportProgress(json{{"status", "completed"}}).title(), "Your history is here.");
}

// The monitor over the real link: "/ig/history" answers the replies queued
// in `replies` in turn (the last one repeats).
class HistoryImportMonitorTest : public InstagramLinkFixture {
protected:
    void SetUp() override {
        InstagramLinkFixture::SetUp();
        InstagramLink::useShared(link_.get());
        gateway_.on("GET", "/ig/history", [this](const GatewayRequest&) {
            std::lock_guard lock(mutex_);
            auto next = replies_.front();
            if (replies_.size() > 1) replies_.pop_front();
            return next;
        });
        gateway_.on("POST", "/ig/history", Reply::json(progress("running", 40)));
        monitor_ = std::make_unique<HistoryImportMonitor>(&scheduler_, &clock_);
    }
    void TearDown() override {
        monitor_.reset();
        InstagramLink::useShared(nullptr);
        InstagramLinkFixture::TearDown();
    }
    static json progress(const std::string& status, int messages = 0, double startedAt = 1) {
        return {{"ok", true}, {"history", {{"status", status}, {"messages", messages}, {"startedAt", startedAt}}}};
    }
    void replies(std::vector<Reply> list) {
        std::lock_guard lock(mutex_);
        replies_.assign(list.begin(), list.end());
    }
    std::size_t polls() const { return count("GET"); }
    std::size_t resumes() const { return count("POST"); }
    std::size_t count(const std::string& method) const {
        std::size_t n = 0;
        for (const auto& r : gateway_.requests("/ig/history")) n += r.method == method;
        return n;
    }
    std::string shown() const {
        const auto& p = monitor_->progress.get();
        return p ? p->status : "<hidden>";
    }

    std::mutex mutex_;
    std::deque<Reply> replies_;
    std::unique_ptr<HistoryImportMonitor> monitor_;
};

TEST_F(HistoryImportMonitorTest, AnImportNeverStartedIsAskedFourTimesAndShowsNothing) {
    replies({Reply::json(progress("not_started"))});
    monitor_->watch();
    pump();
    for (int i = 0; i < 6; ++i) advance(HistoryImportMonitor::kPollSeconds);
    EXPECT_EQ(polls(), 4u);
    EXPECT_EQ(shown(), "<hidden>");
    EXPECT_FALSE(monitor_->watching());
}

TEST_F(HistoryImportMonitorTest, AWatchWhoseFirstReplyShowsNothingEndsThere) {
    struct Case {
        const char* name;
        Reply reply;
    };
    const std::vector<Case> cases = {
        {"already complete", Reply::json(progress("completed", 90))},
        {"a status outside the known ones", Reply::json(progress("cancelled"))},
        {"a failed request", Reply::json({{"error", "down"}}, 500)},
        {"ok false", Reply::json({{"ok", false}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway_.clearLog();
        replies({c.reply});
        monitor_->watch();
        pump();
        advance(60);
        EXPECT_EQ(polls(), 1u);
        EXPECT_EQ(shown(), "<hidden>");
        EXPECT_FALSE(monitor_->error.get());
    }
}

TEST_F(HistoryImportMonitorTest, APausedImportIsAskedEveryFifteenSecondsAndAFailedPollSlowsARunningOne) {
    replies({Reply::json(progress("paused", 10))});
    monitor_->watch();
    pump();
    EXPECT_EQ(shown(), "paused");
    advance(14.9);
    EXPECT_EQ(polls(), 1u);
    advance(0.1);
    EXPECT_EQ(polls(), 2u);

    replies({Reply::json(progress("running", 20)), Reply::json({{"ok", false}}), Reply::json(progress("running", 30))});
    advance(15);  // running
    EXPECT_EQ(shown(), "running");
    advance(3);  // "ok" false
    EXPECT_EQ(polls(), 4u);
    EXPECT_EQ(monitor_->error.get(), std::string(HistoryImportMonitor::kUpdateErrorText));
    EXPECT_EQ(monitor_->progress.get()->messages, 20);
    advance(14.9);
    EXPECT_EQ(polls(), 4u);
    advance(0.1);  // good again
    EXPECT_EQ(polls(), 5u);
    EXPECT_FALSE(monitor_->error.get());
    EXPECT_EQ(monitor_->progress.get()->messages, 30);
    advance(3);
    EXPECT_EQ(polls(), 6u);
}

TEST_F(HistoryImportMonitorTest, TwoQuickResumesSendOneRequestAndShowWhatItSays) {
    replies({Reply::json(progress("paused", 10))});
    monitor_->watch();
    pump();
    monitor_->resume();
    monitor_->resume();
    EXPECT_TRUE(monitor_->resuming.get());
    pump();
    EXPECT_EQ(resumes(), 1u);
    EXPECT_FALSE(monitor_->resuming.get());
    EXPECT_EQ(shown(), "running");
    EXPECT_EQ(monitor_->progress.get()->messages, 40);

    // A resume that comes back without a visible import says so and keeps what is shown.
    gateway_.on("POST", "/ig/history", Reply::json(progress("not_started")));
    monitor_->resume();
    pump();
    EXPECT_EQ(monitor_->error.get(), std::string(HistoryImportMonitor::kResumeErrorText));
    EXPECT_EQ(shown(), "running");
}

TEST_F(HistoryImportMonitorTest, ACompletedRunStaysUntilDismissedAndANewWatchSupersedesTheOld) {
    replies({Reply::json(progress("running", 5, 77)), Reply::json(progress("completed", 50, 77))});
    monitor_->watch();
    pump();
    monitor_->dismiss();  // not complete: into the bar
    EXPECT_TRUE(monitor_->minimized.get());
    EXPECT_EQ(shown(), "running");
    advance(3);
    EXPECT_EQ(monitor_->progress.get()->title(), "Your history is here.");
    EXPECT_FALSE(monitor_->watching());
    advance(30);
    EXPECT_EQ(polls(), 2u);
    monitor_->dismiss();
    EXPECT_EQ(shown(), "<hidden>");
    EXPECT_EQ(monitor_->dismissedJob.get(), 77.0);

    // Two watches in a row leave one loop polling.
    gateway_.clearLog();
    replies({Reply::json(progress("running"))});
    monitor_->watch();
    monitor_->watch();
    EXPECT_FALSE(monitor_->minimized.get());
    EXPECT_FALSE(monitor_->dismissedJob.get());
    pump();
    advance(3);
    advance(3);
    EXPECT_EQ(polls(), 4u);  // two first requests, then one loop's polls
    monitor_->stop();
    advance(30);
    EXPECT_EQ(polls(), 4u);
}

}  // namespace
}  // namespace tavik::test
