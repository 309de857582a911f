// The conversation assessment sheet on a real workspace store: what its cards
// show for full and sparse assessments, a decision saved and its
// confirmation, a refused write keeping the decisions with the error line,
// and Escape closing the presented sheet; with its pictures.
#include "ui/messaging/inbox_triage_sheet.h"

#include "core/util/main_thread.h"
#include "messaging/tools_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/os_button.h"
#include "ui/design/os_pill_button.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

// Every text a part of the sheet shows, in order.
std::vector<std::string> triageTexts(const QWidget* w) {
    std::vector<std::string> out;
    for (const QLabel* label : w->findChildren<QLabel*>()) out.push_back(label->text().toStdString());
    return out;
}

// The pills report back and the store announces its commits through the
// main-thread queue, which these tests drain by hand.
void settleTriageEvents() {
    MainThread::drain();
    QCoreApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A full assessment: evidence, fit with its criterion and quotes, and the
// profile's reasons.
InboxTriage fullTriage() {
    InboxTriage t;
    t.version = 1;
    t.source = "act_42";
    t.lastAt = 1'699'990'000.5;
    t.attention = true;
    t.action = "reply";
    t.reason = "They asked about the price of the spring retreat and are waiting for an answer.";
    t.evidence = {"how much is the retreat?", "can we pay in two parts?"};
    t.fit = "strong FIT";
    t.fitCriterion = "Runs a studio with a paying community";
    t.fitEvidence = {"we have 3 locations"};
    t.profileReasons = {"Owner of a yoga studio", "12k followers"};
    return t;
}

const std::string kFitNote =
    "The conversation determines buying intent. Profile details add context; missing details don’t count against "
    "someone.";

class InboxTriageSheetTest : public ToolsTest {
protected:
    void TearDown() override {
        details.reset();
        settleTriageEvents();
        ToolsTest::TearDown();
    }

    InboxTriageDetails& show(InboxTriage triage, const QString& name = QStringLiteral("Maya Lindqvist")) {
        details = std::make_unique<InboxTriageDetails>(
            "p1", name, std::move(triage), "", [this] { ++dismissed; }, db_.get());
        details->useClock(clock_);
        details->show();
        details->resize(InboxTriageMacSheet::kWidth, InboxTriageMacSheet::kHeight);
        settleTriageEvents();
        return *details;
    }
    void choose(OSPillButton* button) {
        button->click();
        settleTriageEvents();
        advanceAnimations(400);
    }
    std::string storedAction() {
        return text(
                   "SELECT json_extract(body, '$.action') || '|' || generated_at FROM summaries "
                   "WHERE id = 'sum_inbox_control_p1'")
            .value_or("none");
    }

    std::unique_ptr<InboxTriageDetails> details;
    int dismissed = 0;
};

TEST_F(InboxTriageSheetTest, WhatTheCardsShow) {
    struct Case {
        const char* name;
        InboxTriage triage;
        std::vector<std::string> nextAction;
        std::vector<std::string> evidence;
        std::vector<std::string> fit;
    };
    InboxTriage sparse;
    sparse.action = "review";
    sparse.reason = "A new message came in.";
    sparse.assessmentPending = true;
    sparse.attention = true;
    sparse.fit = "unknown";
    InboxTriage blankFit = sparse;
    blankFit.assessmentPending = false;
    blankFit.action = "automated";
    blankFit.fit = "";
    blankFit.profileReasons = {"Lives in Oslo"};
    const Case cases[] = {
        {"full",
         fullTriage(),
         {"Next action", "Needs reply", fullTriage().reason},
         {"Conversation evidence", "“how much is the retreat?”", "“can we pay in two parts?”"},
         {"Business fit", "Strong Fit", "Runs a studio with a paying community", "“we have 3 locations”",
          "Profile context", "Owner of a yoga studio", "12k followers", kFitNote}},
        {"pending, no evidence, fit not established",
         sparse,
         {"Next action", "Needs review", "A new message came in.",
          "Reviewing the latest activity. This conversation stays visible."},
         {"Conversation evidence", "No clear conversation evidence yet."},
         {"Business fit", "Not established yet", kFitNote}},
        {"empty fit, reasons without criterion",
         blankFit,
         {"Next action", "Automation handled", "A new message came in."},
         {"Conversation evidence", "No clear conversation evidence yet."},
         {"Business fit", "", "Profile context", "Lives in Oslo", kFitNote}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InboxTriageMacSheet* sheet = show(c.triage).sheet();
        EXPECT_EQ(triageTexts(sheet->nextActionCard()), c.nextAction);
        EXPECT_EQ(triageTexts(sheet->evidenceCard()), c.evidence);
        EXPECT_EQ(triageTexts(sheet->fitCard()), c.fit);
        // The two cards end at the same height.
        EXPECT_EQ(sheet->evidenceCard()->height(), sheet->fitCard()->height());
        EXPECT_EQ(sheet->evidenceCard()->y(), sheet->fitCard()->y());
    }
}

TEST_F(InboxTriageSheetTest, KeepingItInNeedsAttentionConfirmsAndDoneCloses) {
    auto& view = show(fullTriage());
    InboxTriageMacSheet* sheet = view.sheet();
    EXPECT_EQ(triageTexts(sheet).front(), "Conversation assessment");
    EXPECT_EQ(triageTexts(sheet).at(1), "Maya Lindqvist");
    EXPECT_EQ(sheet->closeButton()->toolTip(), "Close assessment");
    EXPECT_TRUE(sheet->keepButton()->isVisible());
    EXPECT_TRUE(sheet->handledButton()->isVisible());
    EXPECT_TRUE(sheet->handledButton()->fields().filled);
    EXPECT_FALSE(sheet->keepButton()->fields().filled);
    EXPECT_FALSE(sheet->doneButton()->isVisible());
    EXPECT_FALSE(sheet->savedLine()->isVisible());
    EXPECT_FALSE(sheet->errorLine()->isVisible());
    EXPECT_GE(sheet->width(), InboxTriageMacSheet::kMinWidth);
    for (double scale : {1.0, 2.0}) ASSERT_FALSE(saveShot(&view, "inbox-triage-sheet", scale).isNull());

    choose(sheet->keepButton());
    EXPECT_TRUE(view.saved());
    EXPECT_FALSE(view.failed());
    EXPECT_EQ(storedAction(), "review|1700000000.0");
    EXPECT_FALSE(sheet->decisionRow()->isVisible());
    EXPECT_TRUE(sheet->savedLine()->isVisible());
    EXPECT_EQ(triageTexts(sheet->savedLine()),
              std::vector<std::string>{"Saved. Your inbox will update after workspace sync."});
    EXPECT_EQ(sheet->savedLine()->accessibleName(), "Decision saved. Your inbox will update after workspace sync.");
    EXPECT_TRUE(sheet->doneButton()->isVisible());
    EXPECT_EQ(sheet->doneButton()->fields().label, "Done");
    EXPECT_EQ(dismissed, 0) << "the confirmation stays until the user closes the sheet";
    for (double scale : {1.0, 2.0}) ASSERT_FALSE(saveShot(&view, "inbox-triage-sheet-saved", scale).isNull());

    // One decision per presentation.
    view.save("done");
    EXPECT_EQ(storedAction(), "review|1700000000.0");
    choose(sheet->doneButton());
    EXPECT_EQ(dismissed, 1);
}

TEST_F(InboxTriageSheetTest, ARefusedWriteKeepsTheDecisionsWithTheErrorUntilOneSaves) {
    auto& view = show(fullTriage());
    InboxTriageMacSheet* sheet = view.sheet();
    writable_ = false;
    choose(sheet->handledButton());
    EXPECT_FALSE(view.saved());
    EXPECT_TRUE(view.failed());
    EXPECT_TRUE(sheet->keepButton()->isVisible());
    EXPECT_TRUE(sheet->handledButton()->isVisible());
    EXPECT_FALSE(sheet->savedLine()->isVisible());
    ASSERT_TRUE(sheet->errorLine()->isVisible());
    EXPECT_EQ(triageTexts(sheet->errorLine()),
              std::vector<std::string>{"Couldn’t save your decision. Please try again."});
    EXPECT_EQ(rows("SELECT 1 FROM summaries"), 0);
    EXPECT_EQ(changeRows("summaries"), 0);

    writable_ = true;
    clock_.advance(5);
    choose(sheet->handledButton());
    EXPECT_TRUE(view.saved());
    EXPECT_FALSE(view.failed());
    EXPECT_FALSE(sheet->errorLine()->isVisible());
    EXPECT_EQ(storedAction(), "done|1700000005.0");
}

TEST_F(InboxTriageSheetTest, EscapeClosesThePresentedSheetSavedOrNot) {
    QWidget host;
    host.resize(900, 760);
    host.show();
    for (bool decide : {false, true}) {
        SCOPED_TRACE(decide ? "after a decision" : "without a decision");
        int closed = 0;
        QPointer<QDialog> dialog = InboxTriageDetails::present(
            &host, "p1", QStringLiteral("Maya Lindqvist"), fullTriage(), "", [&closed] { ++closed; }, db_.get());
        ASSERT_TRUE(dialog);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        EXPECT_EQ(dialog->parentWidget(), &host);
        auto* view = dialog->findChild<InboxTriageDetails*>();
        ASSERT_TRUE(view);
        if (decide) {
            choose(view->sheet()->keepButton());
            ASSERT_TRUE(view->saved());
        }
        dialog->activateWindow();
        QTest::keyClick(view->sheet()->keepButton()->isVisible() ? static_cast<QWidget*>(view->sheet()->keepButton())
                                                                 : view->sheet()->doneButton(),
                        Qt::Key_Escape);
        settleTriageEvents();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(dialog) << "the sheet is deleted once closed";
    }
}

}  // namespace
}  // namespace tavik::test
