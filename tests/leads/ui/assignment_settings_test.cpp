// The lead assignment settings page over a real editor and the loopback
// gateway: loading, failure and "Try again"; the weekly-automatic
// confirmation (Cancel sends nothing, "Enable and save" sends one save); a
// page that is inert while saving; fields typed but not yet handed over that
// still reach the save; slot tabs, discard and save availability.
#include "ui/leads/assignment_settings.h"

#include "leads/ui/assignment_views_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/os_pill_button.h"
#include "ui/leads/assignment_advanced_panel.h"
#include "ui/leads/assignment_growth_panel.h"
#include "ui/leads/assignment_member_row.h"
#include "ui/leads/assignment_pieces.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

class AssignmentSettingsTest : public AssignmentViewsTest {
protected:
    void TearDown() override {
        page_.reset();
        AssignmentViewsTest::TearDown();
    }
    // The page as the settings show it: its appearance asks for a load.
    LeadAssignmentSettings& open() {
        page_ = std::make_unique<LeadAssignmentSettings>(*editor_);
        page_->resize(760, 1200);
        page_->show();
        QApplication::processEvents();
        return *page_;
    }
    QPushButton* confirmButton(const char* text) {
        for (QAbstractButton* b : page_->confirmation()->buttons())
            if (b->text() == text) return static_cast<QPushButton*>(b);
        return nullptr;
    }
    // Picks a weekly review in the growth panel as the menu does.
    void chooseReview(const char* label) {
        QComboBox* box = page_->growth()->reviewPicker();
        const int at = box->findText(label);
        box->setCurrentIndex(at);
        emit box->activated(at);
    }

    std::unique_ptr<LeadAssignmentSettings> page_;
};

TEST_F(AssignmentSettingsTest, AFailedFirstLoadOffersTryAgainAndThenThePage) {
    failLoads_ = 1;
    auto& page = open();
    EXPECT_EQ(page.state(), LeadAssignmentSettings::State::loading);
    EXPECT_TRUE(page.loadingLabel()->isVisible());
    EXPECT_EQ(page.loadingLabel()->text(), "Loading assignment settings\u2026");
    test::saveShot(&page, "assignment_settings_loading");

    settle();
    ASSERT_EQ(page.state(), LeadAssignmentSettings::State::failed);
    EXPECT_TRUE(page.failureText()->text().contains("503")) << page.failureText()->text().toStdString();
    EXPECT_TRUE(page.tryAgainButton()->isVisible());
    EXPECT_FALSE(page.content()->isVisible()) << "no other control while nothing is loaded";

    page.tryAgainButton()->click();
    settle();
    EXPECT_EQ(page.state(), LeadAssignmentSettings::State::loaded);
    EXPECT_EQ(actions(), (std::vector<std::string>{"load", "load"}));
    EXPECT_EQ(page.board()->rows().size(), 2u);
    EXPECT_FALSE(page.unsavedLabel()->isVisible());
    EXPECT_FALSE(page.discardButton()->isEnabled());
    EXPECT_FALSE(page.saveButton()->isEnabled()) << "configured and unchanged";
    test::saveShot(&page, "assignment_settings");
}

TEST_F(AssignmentSettingsTest, TurningGrowthAutomaticAsksFirstAndSavesOnceWhenConfirmed) {
    auto& page = open();
    settle();
    ASSERT_EQ(page.state(), LeadAssignmentSettings::State::loaded);

    chooseReview("Adjust within my limits");
    EXPECT_EQ(editor_->plan().growth.mode, "automatic");
    EXPECT_TRUE(page.unsavedLabel()->isVisible());
    ASSERT_TRUE(page.saveButton()->isEnabled());

    page.saveButton()->click();
    EXPECT_TRUE(page.confirming());
    EXPECT_EQ(page.confirmation()->text(), "Let Tavik adjust shares weekly?");
    EXPECT_EQ(page.confirmation()->informativeText(), LeadAssignmentSettings::kConfirmMessage);
    confirmButton("Cancel")->click();
    settle();
    EXPECT_FALSE(page.confirming());
    EXPECT_EQ(actions(), (std::vector<std::string>{"load"})) << "Cancel sends nothing";
    EXPECT_TRUE(editor_->dirty());

    page.saveButton()->click();
    ASSERT_TRUE(page.confirming());
    confirmButton("Enable and save")->click();
    QApplication::processEvents();

    // Saving: every control is inert and the button says so.
    ASSERT_TRUE(editor_->busy());
    EXPECT_EQ(page.saveButton()->fields().label, "Saving\u2026");
    EXPECT_FALSE(page.saveButton()->isEnabled());
    const std::vector<QWidget*> controls = {
        page.tab("setter"),
        page.tab("closer"),
        page.board()->distribution(),
        page.board()->balanceButton(),
        page.board()->rows()[0]->slider(),
        page.board()->rows()[0]->shareField(),
        page.board()->rows()[0]->participationButton(),
        page.board()->rows()[0]->limitsButton(),
        page.growth()->reviewPicker(),
        page.growth()->sampleStepper(),
        page.advanced()->fallbackPicker(),
        page.advanced()->addButton(),
        page.advanced()->previewButton(),
        page.discardButton(),
    };
    for (QWidget* w : controls) EXPECT_FALSE(w->isEnabled()) << w->accessibleName().toStdString();
    test::saveShot(&page, "assignment_settings_saving");

    settle();
    EXPECT_EQ(actions(), (std::vector<std::string>{"load", "save"}));
    EXPECT_EQ(lastBody()["policy"]["setter"]["growth"]["mode"], "automatic");
    EXPECT_TRUE(page.noticeLine()->isVisible());
    EXPECT_EQ(page.noticeText()->text(), "Saved. Applies to future assignments.");
    EXPECT_FALSE(editor_->dirty());
    for (QWidget* w : controls)
        if (w != page.discardButton()) EXPECT_TRUE(w->isEnabled()) << w->accessibleName().toStdString();
    EXPECT_FALSE(page.discardButton()->isEnabled()) << "nothing left to discard";
    test::saveShot(&page, "assignment_settings_saved");

    // Automatic is saved now: another change goes out without a question.
    page.advanced()->setFallback("unassigned");
    page.saveButton()->click();
    EXPECT_FALSE(page.confirming());
    settle();
    EXPECT_EQ(actions(), (std::vector<std::string>{"load", "save", "save"}));
}

TEST_F(AssignmentSettingsTest, WhatIsStillBeingTypedReachesTheSave) {
    auto& page = open();
    settle();
    page.advanced()->addException();
    ASSERT_EQ(page.advanced()->rows().size(), 1u);
    // Typed but not yet handed over: no Return or focus change has told the editor.
    QLineEdit* share = page.board()->rows()[1]->shareField();
    share->selectAll();
    QTest::keyClicks(share, "70");
    QTest::keyClicks(page.advanced()->rows()[0].keyword, "price");
    EXPECT_EQ(editor_->plan().members[1].share, 50);
    page.saveButton()->click();
    settle();
    ASSERT_EQ(actions().back(), "save");
    const json setter = lastBody()["policy"]["setter"];
    EXPECT_EQ(setter["members"][0]["share"], 30);
    EXPECT_EQ(setter["members"][1]["share"], 70);
    EXPECT_EQ(setter["rules"][0]["keyword"], "price");
    EXPECT_EQ(editor_->plan().rules.at(0).keyword, "price") << "the reply is what the page shows";
}

TEST_F(AssignmentSettingsTest, TabsDiscardAndSaveAvailabilityFollowTheEditor) {
    snapshot_["configured"] = false;
    auto& page = open();
    settle();
    EXPECT_TRUE(page.saveButton()->isEnabled()) << "an unconfigured policy can be saved unchanged";
    EXPECT_FALSE(page.discardButton()->isEnabled());
    EXPECT_EQ(page.board()->title(), "Who gets the next conversation?");

    // A preview line goes with any tab, even the selected one.
    page.advanced()->runPreview();
    settle();
    ASSERT_TRUE(editor_->preview());
    page.tab("setter")->click();
    EXPECT_FALSE(editor_->preview());

    page.tab("closer")->click();
    EXPECT_EQ(editor_->slot(), "closer");
    EXPECT_EQ(page.board()->title(), "Who takes the next booked call?");
    ASSERT_EQ(page.board()->rows().size(), 2u);
    EXPECT_EQ(page.board()->rows()[1]->name(), "Cal");

    // "Split evenly" hides the balance action and leaves every share.
    QComboBox* mode = page.board()->distribution();
    mode->setCurrentIndex(1);
    emit mode->activated(1);
    EXPECT_FALSE(page.board()->balanceButton()->isVisible());
    EXPECT_EQ(editor_->plan().members[1].share, 60);
    EXPECT_TRUE(page.unsavedLabel()->isVisible());
    EXPECT_TRUE(page.discardButton()->isEnabled());

    page.discardButton()->click();
    EXPECT_FALSE(editor_->dirty());
    EXPECT_FALSE(page.unsavedLabel()->isVisible());
    EXPECT_EQ(editor_->plan().mode, "percent");
}

TEST_F(AssignmentSettingsTest, ASlotWithoutTeammatesSaysSo) {
    snapshot_["team"] = json::array({{{"id", "a1"}, {"name", "Ann"}, {"role", "setter"}}});
    snapshot_["policy"]["closer"] = plan(json::array());
    auto& page = open();
    settle();
    page.tab("closer")->click();
    EXPECT_TRUE(page.board()->rows().empty());
    EXPECT_TRUE(page.board()->emptyState()->isVisible());
    EXPECT_FALSE(page.advanced()->addButton()->isEnabled());
    test::saveShot(page.board(), "assignment_board_empty");
}

}  // namespace
}  // namespace tavik::test
