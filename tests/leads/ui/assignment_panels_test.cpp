// The member row, growth panel and advanced panel of the assignment settings
// over a loaded editor: what a row says in each distribution, its lock and
// limits (a share from the server outside 0–100 included); the evidence,
// suggestion and its use; exceptions up to their limit and the preview.
#include "ui/leads/assignment_advanced_panel.h"
#include "ui/leads/assignment_growth_panel.h"
#include "ui/leads/assignment_member_row.h"

#include "leads/ui/assignment_views_fixture.h"
#include "support/qt/shots.h"
#include "ui/leads/assignment_pieces.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using AssignmentPanelsTest = AssignmentViewsTest;

template <typename W>
std::unique_ptr<W> shown(std::unique_ptr<W> w, int width = 680) {
    w->resize(width, w->sizeHint().height());
    w->show();
    QApplication::processEvents();
    w->resize(width, w->sizeHint().height());
    return w;
}

void setMode(AssignmentEditor& editor, const std::string& mode) {
    AssignmentPlan plan = editor.plan();
    plan.mode = mode;
    editor.setPlan(std::move(plan));
}

TEST_F(AssignmentPanelsTest, AMemberRowSaysWhatItsDistributionMeans) {
    loaded();
    auto row = shown(std::make_unique<AssignmentMemberRow>(*editor_, "a1"));
    EXPECT_EQ(row->countLine(), "7 open leads \u00b7 Setter");
    EXPECT_TRUE(row->slider()->isVisible());
    EXPECT_EQ(row->slider()->value(), 50);
    EXPECT_EQ(row->explanation(), "About 50 of every 100 new assignments when the full team is available.");
    EXPECT_EQ(row->participation(), "Receiving leads");
    test::saveShot(row.get(), "assignment_member_row_percent");

    struct Case {
        const char* mode;
        int share;
        const char* line;
        const char* participation;
    };
    const Case cases[] = {
        {"even", 0, "Excluded. Switch to percentages and give this teammate a share to include them.",
         "Not participating"},
        {"even", 40, "Included in the equal split.", "Receiving leads"},
        {"least_loaded", 40, "Included in workload-based selection.", "Receiving leads"},
        {"random", 40, "Included in random selection.", "Receiving leads"},
        {"someday", 40, "Included in workload-based selection.", "Receiving leads"},
    };
    for (const Case& c : cases) {
        AssignmentPlan plan = editor_->plan();
        plan.mode = c.mode;
        plan.members[1].share = c.share;
        editor_->setPlan(std::move(plan));
        SCOPED_TRACE(c.mode);
        EXPECT_FALSE(row->slider()->isVisible());
        EXPECT_EQ(row->shareText()->text(), c.line);
        EXPECT_EQ(row->participation(), c.participation);
        EXPECT_EQ(row->explanation(), "Pauses and workload limits still apply.");
        test::saveShot(row.get(), QStringLiteral("assignment_member_row_%1_%2").arg(c.mode).arg(c.share));
    }

    // Pausing works in every distribution and says so.
    row->participationButton()->click();
    EXPECT_EQ(row->participation(), "Paused");
    EXPECT_EQ(row->participationGlyph(), "pause.circle");
    EXPECT_EQ(row->explanation(), "Paused for new assignments. Their existing leads stay with them.");
    test::saveShot(row.get(), "assignment_member_row_paused");
    row->participationButton()->click();
    EXPECT_EQ(row->participation(), "Receiving leads");
}

TEST_F(AssignmentPanelsTest, AShareMovesTheOthersUnlessLockedAndLimitsFollowIt) {
    loaded();
    auto owner = shown(std::make_unique<AssignmentMemberRow>(*editor_, "o1"));
    auto ann = shown(std::make_unique<AssignmentMemberRow>(*editor_, "a1"));
    ann->slider()->setValue(70);
    EXPECT_EQ(editor_->plan().members[0].share, 30);
    EXPECT_EQ(owner->slider()->value(), 30);
    EXPECT_TRUE(editor_->dirty());

    // Typing 150 is held to what the others leave.
    ann->shareField()->setText("150");
    ann->shareField()->setModified(true);
    ann->commit();
    EXPECT_EQ(editor_->plan().members[1].share, 100);
    EXPECT_EQ(ann->shareField()->text(), "100");
    ann->slider()->setValue(60);

    // A locked share is fixed: its editor is off, the other cannot move.
    owner->lockButton()->click();
    EXPECT_FALSE(owner->slider()->isEnabled());
    EXPECT_EQ(owner->lockButton()->glyph(), "lock.fill");
    EXPECT_EQ(owner->lockButton()->toolTip(), "Unlock share");
    ann->slider()->setValue(90);
    EXPECT_EQ(editor_->plan().members[1].share, 60);
    EXPECT_EQ(ann->slider()->value(), 60) << "an impossible move shows the old share again";
    owner->lockButton()->click();
    EXPECT_TRUE(owner->slider()->isEnabled());

    // The limits open under the row; their ranges follow the share.
    EXPECT_EQ(ann->limitsButton()->glyph(), "slider.horizontal.3");
    ann->limitsButton()->click();
    EXPECT_EQ(ann->limitsButton()->glyph(), "chevron.up");
    EXPECT_TRUE(ann->limitsSection()->isVisible());
    EXPECT_EQ(ann->minStepper()->maximum(), 60);
    EXPECT_EQ(ann->maxStepper()->minimum(), 60);
    ann->capacityStepper()->setValue(0);
    EXPECT_EQ(editor_->plan().members[1].capacity, 1);
    test::saveShot(ann.get(), "assignment_member_row_limits");

    // A share from the server outside 0–100 keeps the steppers in range.
    AssignmentPlan plan = editor_->plan();
    plan.members[1].share = 140;
    editor_->setPlan(std::move(plan));
    EXPECT_EQ(ann->slider()->value(), 100);
    EXPECT_EQ(ann->minStepper()->maximum(), 100);
    EXPECT_EQ(ann->maxStepper()->minimum(), 100);
}

TEST_F(AssignmentPanelsTest, TheGrowthPanelShowsEvidenceAndAppliesTheSuggestion) {
    loaded();
    auto panel = shown(std::make_unique<AssignmentGrowthPanel>(*editor_));
    EXPECT_TRUE(panel->reviewBlock()->isVisible());
    const auto lines = panel->evidence();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].name, "Olive");
    EXPECT_EQ(lines[0].counts, "6 / 20 booked");
    EXPECT_EQ(lines[0].status, "Ready for review") << "a sample equal to the minimum counts";
    EXPECT_EQ(lines[1].status, "Still gathering evidence");
    EXPECT_EQ(panel->suggestionText(), "Suggested: move 5 points from Olive to Ann. Ann books more calls.");
    test::saveShot(panel.get(), "assignment_growth_panel");

    // The minimum moves in fives between 20 and 200 and re-grades the evidence at once.
    panel->sampleStepper()->stepDown();
    EXPECT_EQ(editor_->plan().growth.minSample, 20);
    panel->sampleStepper()->stepUp();
    EXPECT_EQ(editor_->plan().growth.minSample, 25);
    EXPECT_EQ(panel->evidence()[0].status, "Still gathering evidence");
    EXPECT_FALSE(panel->useButton()->isEnabled()) << "unsaved changes";

    editor_->setDraft(editor_->snapshot()->policy);
    ASSERT_TRUE(panel->useButton()->isEnabled());
    panel->useButton()->click();
    EXPECT_EQ(editor_->plan().members[0].share, 45);
    EXPECT_EQ(editor_->plan().members[1].share, 55);
    EXPECT_FALSE(panel->useButton()->isEnabled());

    // The closer slot has no suggestion, no evidence, and a note outside percentages.
    editor_->setSlot("closer");
    setMode(*editor_, "even");
    EXPECT_EQ(panel->suggestionText(), AssignmentGrowthPanel::kNoSuggestion);
    EXPECT_TRUE(panel->evidence().empty());
    EXPECT_FALSE(panel->reviewBlock()->isVisible()) << "growth is off";
    EXPECT_TRUE(panel->percentNote()->isVisible());
    EXPECT_TRUE(panel->reviewPicker()->isEnabled());
    test::saveShot(panel.get(), "assignment_growth_panel_off");
}

TEST_F(AssignmentPanelsTest, ExceptionsStopAtTwentyAndThePreviewSendsTheDraft) {
    loaded();
    auto panel = shown(std::make_unique<AssignmentAdvancedPanel>(*editor_));
    panel->exceptionsGroup()->setExpanded(true);
    panel->previewGroup()->setExpanded(true);
    for (int i = 0; i < 19; ++i) panel->addException();
    EXPECT_TRUE(panel->addButton()->isEnabled());
    panel->addButton()->click();
    EXPECT_EQ(editor_->plan().rules.size(), 20u);
    EXPECT_FALSE(panel->addButton()->isEnabled());
    panel->addException();
    EXPECT_EQ(editor_->plan().rules.size(), 20u);

    const AssignmentException& last = editor_->plan().rules.back();
    EXPECT_EQ(last.source, "any");
    EXPECT_EQ(last.keyword, "");
    EXPECT_EQ(last.target, "o1");
    EXPECT_EQ(last.id.size(), 36u);
    EXPECT_EQ(panel->rows().back().target->currentText(), "Olive");

    const std::string second = editor_->plan().rules[1].id;
    const std::string third = editor_->plan().rules[2].id;
    panel->removeException(editor_->plan().rules[0].id);
    ASSERT_EQ(editor_->plan().rules.size(), 19u);
    EXPECT_EQ(editor_->plan().rules[0].id, second);
    EXPECT_EQ(editor_->plan().rules[1].id, third);
    while (editor_->plan().rules.size() > 1) panel->removeException(editor_->plan().rules.back().id);

    // The preview sends the draft as it stands; the answer is one line.
    EXPECT_EQ(panel->previewSource()->count(), 3) << "no \"Any source\" for a sample";
    QTest::keyClicks(panel->rows()[0].keyword, "price");
    QTest::keyClicks(panel->previewText(), "What's the price?");
    panel->previewButton()->click();
    settle();
    const json body = lastBody();
    EXPECT_EQ(body["action"], "preview");
    EXPECT_EQ(body["slot"], "setter");
    EXPECT_EQ(body["source"], "dm");
    EXPECT_EQ(body["text"], "What's the price?");
    EXPECT_EQ(body["policy"]["setter"]["rules"][0]["keyword"], "price");
    ASSERT_TRUE(panel->previewLine()->isVisible());
    EXPECT_EQ(panel->previewLine()->text(), "Ann \u00b7 Keyword rule");
    test::saveShot(panel.get(), "assignment_advanced_panel");

    // A change of the plan removes the line; the sample text alone does not.
    QTest::keyClicks(panel->previewText(), "!");
    EXPECT_TRUE(panel->previewLine()->isVisible());
    panel->setFallback("unassigned");
    EXPECT_FALSE(panel->previewLine()->isVisible());

    editor_->setSlot("closer");
    EXPECT_EQ(panel->previewExplanation()->text(), "This preview assumes a confirmed booking and no manual handoff.");
}

}  // namespace
}  // namespace tavik::test
