// The explanation of a lead's tag: what it says for each kind of tag,
// whether it offers the signal's next step, and what its buttons do.
#include "ui/leads/signal_detail_popover.h"

#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "leads/leads_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/os_pill_button.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

class SignalDetailPopoverTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        lead("p1", "Ann", "ann");
        // The conversation's latest message came before the tags below.
        exec("UPDATE threads SET last_message_at = 1699990000, last_inbound_at = 1699980000 WHERE person_id = 'p1'");
    }
    static ThreadTag signalTag(const std::string& id, const std::string& label, const std::string& by,
                               double confidence) {
        ThreadTag tag;
        tag.label = label;
        tag.facet = "signal";
        tag.tagID = id;
        tag.appliedAt = 1700000000;
        tag.by = by;
        tag.why = "They asked what the programme costs.";
        tag.evidence = {"how much is it?", "is there a payment plan"};
        tag.confidence = confidence;
        return tag;
    }
};

TEST_F(SignalDetailPopoverTest, AStaleAssistantSignalOffersNoAction) {
    SignalDetailPopover popover(
        "p1", 1, signalTag("tag_sig_price", "Price question", "ai", 0.79), [] { return true; }, env());
    EXPECT_TRUE(popover.checkedFreshness());
    EXPECT_FALSE(popover.current());
    EXPECT_FALSE(popover.actionButton());
    const QStringList texts = popover.texts();
    EXPECT_TRUE(
        texts.contains("The conversation has changed. Review the latest messages before acting on this signal."));
    EXPECT_FALSE(texts.contains("Opens a preview. You review and send."));
    EXPECT_EQ(texts.first(), "Price question");
    EXPECT_EQ(texts[1].toStdString(), "Tavik\u2019s read");
    EXPECT_TRUE(texts.contains(QString::fromUtf8("\u201Chow much is it?\u201D")));
    EXPECT_TRUE(texts.last() == "This tag is wrong");
    EXPECT_TRUE(
        std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Last assessed "); }));
    for (const double scale : {1.0, 2.0}) saveShot(&popover, "signal_detail_stale", scale);
}

TEST_F(SignalDetailPopoverTest, AFreshSignalPostsOneDraftRequestAndCloses) {
    std::vector<NotificationCenter::UserInfo> posted;
    Subscription heard = NotificationCenter::defaultCenter().addObserver(
        workspace::inboxDraftReply, [&](const NotificationCenter::UserInfo& info) { posted.push_back(info); });
    SignalDetailPopover popover(
        "p1", 1, signalTag("tag_sig_price", "Price question", "ai", 0.92), [] { return true; }, env());
    ASSERT_TRUE(popover.current());
    ASSERT_TRUE(popover.actionButton());
    const QStringList texts = popover.texts();
    const int guidance = texts.indexOf(
        "Use your approved offer and payment terms. If a detail is missing, ask your team "
        "rather than inventing it.");
    ASSERT_GE(guidance, 0);
    EXPECT_EQ(texts[guidance + 1], "Answer their pricing question");
    EXPECT_EQ(texts[guidance + 2], "Opens a preview. You review and send.");
    EXPECT_FALSE(
        texts.contains("The conversation has changed. Review the latest messages before acting on this signal."));
    for (const double scale : {1.0, 2.0}) saveShot(&popover, "signal_detail_current", scale);

    QSignalSpy closed(&popover, &SignalDetailPopover::dismissRequested);
    QTest::mouseClick(popover.actionButton(), Qt::LeftButton);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0], (NotificationCenter::UserInfo{
                             {workspace::kObjectKey, "p1"}, {"kind", "direct"}, {"signal", "tag_sig_price"}}));
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(SignalDetailPopoverTest, ATeamTagIsAlwaysCurrentAndSaysRemoveTag) {
    ThreadTag tag = signalTag("tag_fact_window", "tag_fact_window", "human", 0.1);
    tag.tagID.reset();  // the label is its signal key
    tag.why.clear();
    tag.evidence.clear();
    tag.appliedAt = 0;
    int removals = 0;
    SignalDetailPopover popover(
        "p1", 1, tag, [&] { return ++removals > 0; }, env());
    EXPECT_TRUE(popover.current());
    const QStringList texts = popover.texts();
    EXPECT_EQ(texts[1], "Team tag");
    EXPECT_TRUE(texts.contains("Check the latest message and available reply window before responding."));
    EXPECT_FALSE(std::any_of(texts.begin(), texts.end(), [](const QString& t) { return t.startsWith("Added "); }));
    EXPECT_EQ(texts.last(), "Remove tag");
    QSignalSpy closed(&popover, &SignalDetailPopover::dismissRequested);
    QTest::mouseClick(popover.removeButton(), Qt::LeftButton);
    EXPECT_EQ(removals, 1);
    EXPECT_EQ(closed.count(), 1);

    // Conversation activity, with no action for its key and a closed store: no action block.
    ThreadTag activity = signalTag("tag_unknown", "Replied fast", "automation", 1);
    TavikDB closedStore(home().path() / "never-opened");
    SignalDetailPopover quiet("p1", 1, activity, [] { return false; }, {closedStore, clock_});
    const QStringList quietTexts = quiet.texts();
    EXPECT_FALSE(quiet.checkedFreshness());
    EXPECT_EQ(quietTexts[1], "Conversation activity");
    EXPECT_FALSE(quiet.actionButton());
    EXPECT_TRUE(
        std::any_of(quietTexts.begin(), quietTexts.end(), [](const QString& t) { return t.startsWith("Added "); }));
}

}  // namespace
}  // namespace tavik::test
