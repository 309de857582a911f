// The assignment slot menu and its teammate rows, drawn offscreen over a real
// roster store, with pictures of the chip, the inspector row and the open
// panel.
#include "ui/team/team_slot_menu.h"

#include "core/gateway/account_credential.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/image_decoding.h"
#include "core/team/team_store.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "core/util/delay_scheduler.h"
#include "ui/design/os_button.h"
#include "ui/team/team_image_decoder.h"
#include "ui/team/team_pick_row.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>

#include <gtest/gtest.h>

namespace tavik {
namespace {

class TeamSlotMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        db_ = std::make_unique<TavikDB>(home_.path());
        db_->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db_->open());
        store_ = std::make_unique<TeamStore>(*db_);
        AccountCredential::installSource(nullptr);  // nobody signed in: the owner
        add("team_owner", "Boss", "owner");
        add("m1", "Mia", "setter");
        add("c1", "Cal", "closer");
        add("b1", "Bo", "both");
        db_->writeLocal([](sqlite3* h) {
            return sqlite3_exec(h, "INSERT INTO people(id, display_name, updated_at) VALUES('p1', 'Lead', 1)", nullptr,
                                nullptr, nullptr) == SQLITE_OK;
        });
        store_->load();
    }
    void TearDown() override {
        TeamStore::installReplyCheck(nullptr);
        store_.reset();
        db_.reset();
    }
    void add(const std::string& id, const std::string& name, const std::string& role, bool active = true) {
        db_->writeLocal([&](sqlite3* h) {
            Statement st(h, "INSERT INTO team(id, name, email, role, active, updated_at) VALUES(?, ?, '', ?, ?, 1)");
            st.bind(1, id).bind(2, name).bind(3, role).bind(4, active ? 1 : 0);
            return st.run();
        });
    }
    std::unique_ptr<TeamSlotMenu> menu(TeamSlot slot, const std::string& assigned, bool inspector) {
        auto m = std::make_unique<TeamSlotMenu>(*store_, "", slot, "p1", assigned, inspector, [this] { ++changed_; });
        m->resize(inspector ? 320 : 220, m->sizeHint().height());
        m->show();
        QApplication::processEvents();
        return m;
    }
    std::string holder(const char* column) {
        std::string out;
        db_->read([&](sqlite3* h) {
            Statement st(h, std::string("SELECT IFNULL(") + column + ", '') FROM people WHERE id = 'p1'");
            if (st.step() == SQLITE_ROW) out = st.text(0);
        });
        return out;
    }

    test::TempHome home_;
    std::unique_ptr<TavikDB> db_;
    std::unique_ptr<TeamStore> store_;
    int changed_ = 0;
};

TEST_F(TeamSlotMenuTest, TheChipAndTheInspectorRowShowTheHolder) {
    auto chip = menu(TeamSlot::setter, "m1", false);
    EXPECT_EQ(chip->accessibleLabel(), "Setter: Mia");
    test::saveShot(chip.get(), "team_slot_menu_chip");
    auto empty = menu(TeamSlot::closer, "gone", false);
    EXPECT_EQ(empty->accessibleLabel(), "Closer: Unassigned");
    test::saveShot(empty.get(), "team_slot_menu_chip_unassigned");
    auto row = menu(TeamSlot::closer, "", true);
    test::saveShot(row.get(), "team_slot_menu_inspector");
    auto held = menu(TeamSlot::closer, "c1", true);
    test::saveShot(held.get(), "team_slot_menu_inspector_held");
}

TEST_F(TeamSlotMenuTest, ThePanelListsWhoMayHoldTheSlotAndSavesThroughTheStore) {
    auto m = menu(TeamSlot::setter, "", false);
    m->toggle();
    ASSERT_TRUE(m->picking());
    std::vector<std::string> shown;
    for (auto* r : m->rows()) shown.push_back(r->member().id);
    EXPECT_EQ(shown, (std::vector<std::string>{"team_owner", "b1", "m1"}));
    EXPECT_FALSE(m->searchField()->isVisibleTo(m->panel())) << "fewer than 7 candidates";
    EXPECT_TRUE(m->inviteButton()->isVisibleTo(m->panel()));
    EXPECT_FALSE(m->unassignButton()->isVisibleTo(m->panel()));
    EXPECT_EQ(TeamPickRow::subtitle(m->rows()[0]->member(), true), "You");

    m->rows()[2]->click();
    EXPECT_EQ(holder("setter_id"), "m1");
    EXPECT_EQ(changed_, 1);
    EXPECT_FALSE(m->picking());

    // A refusal keeps the panel open behind the alert.
    auto closer = menu(TeamSlot::closer, "", false);
    closer->toggle();
    auto archived = *store_->members().begin();
    archived.active = false;
    closer->save(archived);
    EXPECT_EQ(closer->assignmentError(), TeamSlotMenu::kSaveError);
    EXPECT_TRUE(closer->picking());
    closer->dismissAlert();
    EXPECT_FALSE(closer->assignmentError());
    EXPECT_TRUE(closer->picking());
    EXPECT_TRUE(closer->panel()->isVisible());
}

TEST_F(TeamSlotMenuTest, SevenCandidatesBringTheSearchField) {
    for (const char* name : {"Ana", "Ben", "Chloé", "Dev"}) add(std::string("s_") + name, name, "setter");
    store_->load();
    auto m = menu(TeamSlot::setter, "m1", false);
    m->toggle();
    ASSERT_EQ(m->rows().size(), 7u);
    EXPECT_TRUE(m->searchField()->isVisibleTo(m->panel()));
    EXPECT_EQ(m->list()->height(), 240);
    EXPECT_TRUE(m->unassignButton()->isVisibleTo(m->panel()));
    test::saveShot(m->panel(), "team_slot_menu_panel");

    m->searchField()->setText("chloe");
    ASSERT_EQ(m->rows().size(), 1u);
    EXPECT_EQ(m->rows()[0]->member().name, "Chloé");
    m->searchField()->setText("zz");
    EXPECT_TRUE(m->rows().empty());
    EXPECT_EQ(m->message()->text(), "No teammates match your search.");
    test::saveShot(m->panel(), "team_slot_menu_panel_no_match");

    // Closing and opening again clears the search.
    m->toggle();
    m->toggle();
    EXPECT_EQ(m->searchField()->text(), "");
}

TEST_F(TeamSlotMenuTest, NoCandidatesAndNoRight) {
    db_->writeLocal([](sqlite3* h) {
        return sqlite3_exec(h, "UPDATE team SET active = 0 WHERE role <> 'setter'", nullptr, nullptr, nullptr) ==
               SQLITE_OK;
    });
    store_->load();
    auto m = menu(TeamSlot::closer, "", false);
    m->toggle();
    EXPECT_TRUE(m->rows().empty());
    EXPECT_EQ(m->message()->text(), "No active closers available.");
    EXPECT_TRUE(m->inviteButton()->isVisibleTo(m->panel())) << "the owner may still invite";

    // Somebody who may not reply to the lead cannot open it.
    TeamStore::installReplyCheck([](const std::string&) { return false; });
    auto locked = menu(TeamSlot::setter, "", true);
    EXPECT_FALSE(locked->control()->isEnabled());
    locked->toggle();
    EXPECT_FALSE(locked->picking());
}

TEST_F(TeamSlotMenuTest, InviteOpensAnHonestSheetAfterAShortPause) {
    ManualDelayScheduler delays;
    auto m = menu(TeamSlot::setter, "", false);
    m->setDelayScheduler(&delays);
    m->toggle();
    m->inviteButton()->click();
    EXPECT_FALSE(m->picking());
    EXPECT_FALSE(m->adding());
    delays.advance(0.15);
    ASSERT_TRUE(m->adding());
    ASSERT_TRUE(m->addSheet());
    EXPECT_EQ(m->addSheet()->width(), 540);
    test::saveShot(m->addSheet(), "team_slot_menu_invite_sheet");
    m->addSheet()->reject();
    EXPECT_FALSE(m->adding());
}

TEST_F(TeamSlotMenuTest, TheQtDecoderTellsPicturesFromOtherBytes) {
    TeamImageDecoder::install();
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    EXPECT_TRUE(ImageDecoding::canOpen(std::string_view(png.constData(), png.size())));
    EXPECT_FALSE(ImageDecoding::canOpen(std::string("\x89PNG\r\n\x1a\n but broken", 19)));
    ImageDecoding::install(nullptr);
}

TEST(TeamPickRowTest, Subtitles) {
    auto with = [](const std::string& role) {
        TeamMember m;
        m.id = "x";
        m.name = "X";
        m.role = role;
        return m;
    };
    EXPECT_EQ(TeamPickRow::subtitle(with("closer"), true), "You");
    EXPECT_EQ(TeamPickRow::subtitle(with("Owner"), false), "Owner");
    EXPECT_EQ(TeamPickRow::subtitle(with("SETTER"), false), "Setter");
    EXPECT_EQ(TeamPickRow::subtitle(with("closer"), false), "Closer");
    EXPECT_EQ(TeamPickRow::subtitle(with("manager"), false), QString::fromUtf8("Setter \u00b7 Closer"));
    EXPECT_EQ(TeamPickRow::subtitle(with("both"), false), QString::fromUtf8("Setter \u00b7 Closer"));

    bool tapped = false;
    TeamPickRow current(with("both"), TeamSlot::setter, true, false, [&] { tapped = true; });
    current.resize(272, current.sizeHint().height());
    EXPECT_TRUE(current.washed()) << "the holder keeps the wash without the pointer";
    test::saveShot(&current, "team_pick_row_current");
    current.click();
    EXPECT_TRUE(tapped);
    TeamPickRow other(with("setter"), TeamSlot::setter, false, false, {});
    EXPECT_FALSE(other.washed());
}

}  // namespace
}  // namespace tavik
