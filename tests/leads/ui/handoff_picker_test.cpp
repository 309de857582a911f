// The handoff picker on a real workspace file and roster: a choice with a
// note stores the handoff in the lead's timeline, a lead that cannot be read
// offers "Try again" without losing the note, and a user who may not reply
// gets disabled menus.
#include "ui/leads/handoff_picker.h"

#include "core/leads/lead_access.h"
#include "core/team/team_store.h"
#include "leads/leads_fixture.h"
#include "support/qt/shots.h"
#include "ui/design/os_button.h"
#include "ui/leads/assignment_pieces.h"
#include "ui/team/team_pick_row.h"
#include "ui/team/team_slot_menu.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

class HandoffPickerTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        signInAs("owner");
        Actor::setMe("team_owner");
        exec(
            "INSERT INTO team(id, name, email, role, active, updated_at) VALUES"
            "('team_owner', 'Boss', '', 'owner', 1, 1), ('a1', 'Ann', 'coach@example.com', 'setter', 1, 1),"
            "('c1', 'Cal', '', 'closer', 1, 1)");
        team_ = std::make_unique<TeamStore>(*db_, clock_);
        team_->load();
        lead("p1", "Lena Park", "lena");
    }
    void TearDown() override {
        picker_.reset();
        QApplication::processEvents();
        TeamStore::installReplyCheck(nullptr);
        team_.reset();
        LeadsTest::TearDown();
    }
    LeadHandoffPicker& open(const std::string& person) {
        picker_ = std::make_unique<LeadHandoffPicker>(*db_, *team_, person, "Lena Park", [this] { ++changed_; });
        picker_->setFixedWidth(320);
        picker_->show();
        QApplication::processEvents();
        return *picker_;
    }
    // Chooses `id` in the setter menu, as a click on its row does.
    void choose(TeamSlotMenu* menu, const std::string& id) {
        menu->toggle();
        for (TeamPickRow* row : menu->rows())
            if (row->member().id == id) row->click();
        QApplication::processEvents();
    }

    std::unique_ptr<TeamStore> team_;
    std::unique_ptr<LeadHandoffPicker> picker_;
    int changed_ = 0;
};

TEST_F(HandoffPickerTest, AChoiceWithANoteStoresTheHandoffAndEmptiesTheNote) {
    auto& picker = open("p1");
    ASSERT_TRUE(picker.setterMenu() && picker.closerMenu());
    EXPECT_LT(picker.setterMenu()->y(), picker.closerMenu()->y()) << "the setter menu is above the closer menu";
    EXPECT_FALSE(picker.savedLabel()->isVisibleTo(&picker));
    test::saveShot(&picker, "handoff_picker");

    picker.noteField()->setPlainText("Call at 5");
    choose(picker.setterMenu(), "a1");

    EXPECT_EQ(text("SELECT setter_id FROM people WHERE id = 'p1'"), "a1");
    EXPECT_EQ(text("SELECT detail FROM events WHERE person_id = 'p1' AND kind = 'assign'"),
              "Handed to Ann \u2014 Call at 5");
    EXPECT_EQ(picker.note(), "");
    EXPECT_TRUE(picker.saved());
    EXPECT_TRUE(picker.savedLabel()->isVisibleTo(&picker));
    EXPECT_EQ(picker.savedLabel()->text(), "Assignment saved");
    EXPECT_EQ(changed_, 1);
    EXPECT_EQ(picker.setterMenu()->accessibleLabel(), "Setter: Ann") << "the menus show the new holder";
    test::saveShot(&picker, "handoff_picker_saved");

    // The holder chosen again writes nothing but still confirms.
    picker.noteField()->setPlainText("again");
    choose(picker.setterMenu(), "a1");
    EXPECT_EQ(rows("SELECT 1 FROM events WHERE person_id = 'p1' AND kind = 'assign'"), 1);
    EXPECT_EQ(changed_, 2);
    EXPECT_EQ(picker.note(), "");

    // Another lead: the confirmation goes, the note is empty.
    lead("p2", "Bo", "bo");
    picker.noteField()->setPlainText("draft");
    picker.setLead("p2", "Bo");
    EXPECT_FALSE(picker.saved());
    EXPECT_FALSE(picker.savedLabel()->isVisibleTo(&picker));
    EXPECT_EQ(picker.note(), "");
}

TEST_F(HandoffPickerTest, ARefusedAssignmentKeepsTheNoteAndTheConfirmationAsTheyWere) {
    auto& picker = open("p1");
    picker.noteField()->setPlainText("Warm lead");
    TeamMember gone = *std::find_if(team_->members().begin(), team_->members().end(),
                                    [](const TeamMember& m) { return m.id == "c1"; });
    gone.active = false;
    picker.closerMenu()->save(gone);
    EXPECT_EQ(picker.closerMenu()->assignmentError(), TeamSlotMenu::kSaveError);
    picker.closerMenu()->dismissAlert();
    EXPECT_EQ(picker.note(), "Warm lead");
    EXPECT_FALSE(picker.saved());
    EXPECT_EQ(changed_, 0);
}

TEST_F(HandoffPickerTest, ALeadThatCannotBeReadOffersTryAgainAndKeepsTheNote) {
    auto& picker = open("p9");
    EXPECT_FALSE(picker.profile());
    EXPECT_TRUE(picker.failure()->isVisibleTo(&picker));
    EXPECT_EQ(picker.setterMenu(), nullptr);
    test::saveShot(&picker, "handoff_picker_not_loaded");

    picker.noteField()->setPlainText("Call at 5");
    lead("p9", "Late", "late");
    picker.tryAgainButton()->click();
    ASSERT_TRUE(picker.profile());
    EXPECT_FALSE(picker.failure()->isVisibleTo(&picker));
    ASSERT_NE(picker.setterMenu(), nullptr);
    EXPECT_EQ(picker.note(), "Call at 5");
}

TEST_F(HandoffPickerTest, BothMenusAreDisabledForAUserWhoMayNotReply) {
    // Ann, signed in as a setter, holds neither slot of the lead: she may not reply to it.
    TeamStore::installReplyCheck([this](const std::string& person) { return LeadAccess::canReply(person, env()); });
    signInAs("setter");
    exec("UPDATE people SET setter_id = 'c1' WHERE id = 'p1'");
    auto& picker = open("p1");
    ASSERT_TRUE(picker.setterMenu() && picker.closerMenu());
    EXPECT_FALSE(picker.setterMenu()->control()->isEnabled());
    EXPECT_FALSE(picker.closerMenu()->control()->isEnabled());

    // Made the lead's setter, the same person may hand it on.
    exec("UPDATE people SET setter_id = 'a1' WHERE id = 'p1'");
    auto& again = open("p1");
    EXPECT_TRUE(again.setterMenu()->control()->isEnabled());
    EXPECT_TRUE(again.closerMenu()->control()->isEnabled());
}

}  // namespace
}  // namespace tavik::test
