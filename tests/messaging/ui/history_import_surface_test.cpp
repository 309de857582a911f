// The history import surface over a stand-in inbox: when the import is
// followed at all, the full screen over the inbox, the compact bar above it,
// and a new account starting afresh. Replies come from a scripted loader;
// the monitor's waits run on a manual scheduler.
#include "ui/messaging/history_import_surface.h"

#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/qt/shots.h"
#include "ui/design/setup_palette.h"
#include "ui/messaging/history_import_screen.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <nlohmann/json.hpp>

#include <deque>

namespace tavik {
namespace {

class HistoryImportSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::drain(); }

    // A surface over a plain inbox stand-in whose loader answers `statuses`
    // in turn (the last one again when they run out).
    std::unique_ptr<HistoryImportSurface> make(std::deque<std::string> statuses) {
        statuses_ = std::move(statuses);
        inbox_ = new QWidget;
        HistoryImportSurface::Env env;
        env.scheduler = &scheduler_;
        env.clock = &clock_;
        env.load = [this](InstagramLink::ReplyHandler done) {
            ++loads_;
            const std::string status = statuses_.front();
            if (statuses_.size() > 1) statuses_.pop_front();
            MainThread::post([done, status] {
                InstagramLink::Reply reply;
                reply.body = std::make_shared<const nlohmann::json>(nlohmann::json{
                    {"ok", true}, {"history", {{"status", status}, {"messages", 240}, {"startedAt", 5}}}});
                done(reply);
            });
        };
        auto surface = std::make_unique<HistoryImportSurface>(inbox_, env);
        surface->resize(800, 600);
        return surface;
    }
    void settle() {
        MainThread::drain();
        QApplication::processEvents();
    }

    ManualDelayScheduler scheduler_;
    ManualClock clock_{1'800'000'000};
    std::deque<std::string> statuses_;
    int loads_ = 0;
    QWidget* inbox_ = nullptr;
};

TEST_F(HistoryImportSurfaceTest, DisabledFollowsNothingAndLeavesTheInboxUsable) {
    auto surface = make({"running"});
    surface->setKey("coach@x|ig-1", false);
    surface->show();
    settle();
    scheduler_.advance(10);
    settle();
    EXPECT_EQ(loads_, 0);
    EXPECT_EQ(surface->screen(), nullptr);
    EXPECT_EQ(surface->bar(), nullptr);
    EXPECT_FALSE(inbox_->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(inbox_->geometry(), surface->rect());
}

TEST_F(HistoryImportSurfaceTest, FullScreenGoesToTheBarAndBackAndANewAccountStartsAfresh) {
    auto surface = make({"running"});
    surface->setKey("coach@x|ig-1", true);
    surface->show();
    settle();
    ASSERT_NE(surface->screen(), nullptr);
    EXPECT_TRUE(inbox_->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(surface->screen()->geometry(), surface->rect());

    // "Continue to inbox" on a running import: the bar above the inbox.
    QTest::mouseClick(surface->screen()->inboxButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(surface->screen(), nullptr);
    ASSERT_NE(surface->bar(), nullptr);
    EXPECT_EQ(surface->bar()->label(), "Importing message history");
    EXPECT_EQ(inbox_->y(), int(HistoryImportBar::kHeight + HistoryImportSurface::kBarGap));
    EXPECT_FALSE(inbox_->testAttribute(Qt::WA_TransparentForMouseEvents));
    test::saveShot(surface.get(), "history-surface-bar");
    // The poll goes on in the bar, every 3 seconds.
    const int before = loads_;
    scheduler_.advance(3);
    settle();
    EXPECT_EQ(loads_, before + 1);

    // A click on the bar brings the full screen back.
    QTest::mouseClick(surface->bar(), Qt::LeftButton, {}, QPoint(20, 20));
    settle();
    EXPECT_NE(surface->screen(), nullptr);

    // Another account: the overlay goes at once and the new import is followed from scratch.
    statuses_ = {"not_started"};
    surface->setKey("coach@x|ig-2", true);
    EXPECT_EQ(surface->screen(), nullptr);
    EXPECT_EQ(surface->bar(), nullptr);
    settle();
    EXPECT_EQ(surface->screen(), nullptr);
    EXPECT_EQ(loads_, before + 2);

    // Turning the surface off hides everything, whatever the monitor holds.
    statuses_ = {"paused"};
    surface->setKey("coach@x|ig-3", true);
    settle();
    ASSERT_NE(surface->screen(), nullptr);
    surface->setKey("coach@x|ig-3", false);
    EXPECT_EQ(surface->screen(), nullptr);
    EXPECT_FALSE(inbox_->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST_F(HistoryImportSurfaceTest, OpenMyInboxOnACompletedImportHidesItForTheWatch) {
    auto surface = make({"running", "completed"});
    surface->setKey("coach@x|ig-1", true);
    surface->show();
    settle();
    scheduler_.advance(3);
    settle();
    ASSERT_NE(surface->screen(), nullptr);
    EXPECT_EQ(surface->screen()->inboxButton()->label(), "Open my inbox");
    QTest::mouseClick(surface->screen()->inboxButton(), Qt::LeftButton);
    settle();
    scheduler_.advance(30);
    settle();
    EXPECT_EQ(surface->screen(), nullptr);
    EXPECT_EQ(surface->bar(), nullptr);
}

}  // namespace
}  // namespace tavik
