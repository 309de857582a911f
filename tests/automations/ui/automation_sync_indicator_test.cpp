#include "ui/automations/automation_sync_indicator.h"

#include "automations/automation_exchange_fixture.h"
#include "support/eventually.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"
#include "ui/design/os_button.h"
#include "ui/design/os_popover.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>

namespace tavik::test {
namespace {

using State = AutomationSyncIndicator::State;

class AutomationSyncIndicatorTest : public AutomationExchangeFixture {
protected:
    void SetUp() override {
        AutomationExchangeFixture::SetUp();
        QDir(shotsDir()).mkpath("automation-shots");
        host.setFixedSize(220, 32);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, OS::paper().light);
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* row = new QHBoxLayout(&host);
        row->setContentsMargins(10, 8, 10, 8);
        badge = new AutomationSyncIndicator(&viewTimers, &host);
        row->addWidget(badge, 0, Qt::AlignLeft | Qt::AlignVCenter);
        row->addStretch();
    }
    // A push that the engine refuses, and the badge's next reading.
    void failAPush() {
        leaveOut = 1;
        EXPECT_FALSE(AutomationSync::pushAll());
        viewTimers.advance(AutomationSyncIndicator::kRereadSeconds);
        ASSERT_EQ(badge->state(), State::failed);
    }

    ManualDelayScheduler viewTimers;
    QWidget host;
    AutomationSyncIndicator* badge = nullptr;
};

TEST_F(AutomationSyncIndicatorTest, FollowsThePushEveryTwoSecondsAndAFailureWins) {
    EXPECT_EQ(badge->state(), State::idle);  // nothing pushed, nothing flagged
    EXPECT_EQ(badge->text(), "");
    EXPECT_FALSE(badge->failedButton()->isVisibleTo(badge));
    saveShot(&host, "automation-shots/sync_indicator_idle");

    readyAutomation("Welcome");  // a user edit
    viewTimers.advance(1.9);
    EXPECT_EQ(badge->state(), State::idle);
    viewTimers.advance(0.1);
    EXPECT_EQ(badge->state(), State::syncing);
    EXPECT_EQ(badge->text(), "Syncing changes\u2026");
    saveShot(&host, "automation-shots/sync_indicator_syncing");

    // The debounced push goes out and is taken: empty again at the next reading.
    advance(1.5);
    AutomationSync::waitForPushes();
    EXPECT_EQ(badge->state(), State::syncing);
    viewTimers.advance(2);
    EXPECT_EQ(badge->state(), State::idle);

    failAPush();
    AutomationSync::pushSoon();  // a change waits as well: the failure still shows
    viewTimers.advance(2);
    EXPECT_EQ(badge->state(), State::failed);
    EXPECT_EQ(badge->text(), "Changes not synced");
    EXPECT_TRUE(badge->failedButton()->isVisibleTo(badge));
    saveShot(&host, "automation-shots/sync_indicator_failed");

    // A parked room shows nothing and reads nothing until it comes back.
    DesignEnvironment::setRoomReleased(&host, false);
    EXPECT_EQ(badge->state(), State::idle);
    EXPECT_FALSE(badge->failedButton()->isVisibleTo(badge));
    viewTimers.advance(10);
    EXPECT_EQ(viewTimers.pending(), 0u);
    DesignEnvironment::setRoomReleased(&host, true);
    EXPECT_EQ(badge->state(), State::failed);
    EXPECT_EQ(viewTimers.pending(), 1u);
}

TEST_F(AutomationSyncIndicatorTest, RetryKeepsThePopoverOpenUntilAPushIsTaken) {
    readyAutomation("Welcome");
    failAPush();
    badge->failedButton()->click();
    OSPopover* popover = badge->popover();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->content()->width(), 320);
    QStringList lines;
    for (auto* label : popover->content()->findChildren<QLabel*>()) lines << label->text();
    EXPECT_EQ(lines, (QStringList{"The server has not saved your changes.",
                                  "If this automation was live, its last saved version may still be running.",
                                  "failed: The server did not accept every automation."}));
    ASSERT_NE(badge->retryButton(), nullptr);
    EXPECT_EQ(badge->retryButton()->accessibleName(), "Retry sync");
    saveShot(popover->content(), "automation-shots/sync_indicator_popover");

    gw.on("/automations/put", Reply::json({{"error", "engine down"}}, 503));
    badge->retryButton()->click();
    // The retry's answer is posted to this thread.
    const auto settled = [](const std::function<bool()>& done) {
        return eventually(
            [&] {
                MainThread::drain();
                return done();
            },
            std::chrono::seconds(10));
    };
    ASSERT_TRUE(settled([&] { return badge->failureDetail()->text() == "failed: 503 engine down"; }));
    EXPECT_EQ(badge->popover(), popover);
    EXPECT_TRUE(popover->isVisible());

    gw.on("/automations/put", [](const GatewayRequest& r) {
        return Reply::json({{"ok", true}, {"written", r.json["automations"].size()}});
    });
    badge->retryButton()->click();
    ASSERT_TRUE(settled([&] { return !badge->popover() || !badge->popover()->isVisible(); }));
    EXPECT_EQ(badge->state(), State::idle);
    EXPECT_EQ(gw.requests("/automations/put").size(), 3u);
}

}  // namespace
}  // namespace tavik::test
