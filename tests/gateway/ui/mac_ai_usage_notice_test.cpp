#include "ui/gateway/mac_ai_usage_notice.h"

#include "core/util/clock.h"
#include "gateway/usage_notice_fixture.h"
#include "support/qt/shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using tavik::AIUsageAlert;
using tavik::AIUsageNotice;
using tavik::AIUsageNoticeStore;
using tavik::MacAIUsageNotice;
using tavik::ManualClock;

namespace {

using tavik::test::limitNotice;

struct Harness {
    Harness() {
        auto identityFn = [this] { return identity; };
        auto store = AIUsageNoticeStore::create(
            identityFn, [this](AIUsageNoticeStore::Done done) { pending.push_back(std::move(done)); }, clock);
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
        view = new MacAIUsageNotice(window.get(), std::make_unique<AIUsageAlert>(identityFn, store));
        window->show();
        QCoreApplication::processEvents();
    }
    std::string identity = "team|me|setter";
    ManualClock clock;
    std::vector<AIUsageNoticeStore::Done> pending;
    std::unique_ptr<QWidget> window;
    MacAIUsageNotice* view = nullptr;
};

}  // namespace

TEST(MacAIUsageNotice, ShowsTheNoticeAndGotItKeepsItAway) {
    Harness h;
    EXPECT_EQ(h.view->size(), QSize(0, 0));
    ASSERT_EQ(h.pending.size(), 1u);  // installed: one refresh
    EXPECT_FALSE(h.view->box());

    h.pending.back()(limitNotice("n1"), nullptr);
    QMessageBox* box = h.view->box();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text().toStdString(), "You\u2019ve reached your usage limit");
    EXPECT_EQ(box->informativeText().toStdString(), "You can still send and receive messages.");
    ASSERT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->buttons().front()->text(), "Got it");
    tavik::test::saveShot(box, "ai-usage-alert");

    QTest::mouseClick(box->buttons().front(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.view->box());
    EXPECT_EQ(h.view->alert().store().dismissedID().value_or(""), "n1");

    // The same situation again stays away; a new one comes back.
    h.clock.advance(60);
    h.view->alert().activated();
    h.pending.back()(limitNotice("n1"), nullptr);
    EXPECT_FALSE(h.view->box());
    h.clock.advance(60);
    h.view->alert().activated();
    h.pending.back()(limitNotice("n2"), nullptr);
    ASSERT_TRUE(h.view->box());
    EXPECT_TRUE(h.view->box()->isVisible());
}

TEST(MacAIUsageNotice, ClosesWithoutDismissingWhenTheIdentityChanges) {
    Harness h;
    h.pending.back()(limitNotice("n1"), nullptr);
    ASSERT_TRUE(h.view->box());
    h.identity = "team|me|closer";
    h.view->identityMayHaveChanged();
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.view->box());
    EXPECT_FALSE(h.view->alert().store().dismissedID());
    EXPECT_EQ(h.pending.size(), 2u);  // started over for the new identity
}
