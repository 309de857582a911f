// A lead's profile tab and its read card on a real workspace file, with the
// loopback gateway answering "/ai/summary": one request however often "Read
// it again" is pressed, the engine's error only where no read is stored, the
// marks shared by every item of the same text (and only once written), the
// private card, the staleness boundary, the contact cells and the slot menus
// that reload the record after a saved change.
#include "ui/leads/os_profile_tab.h"

#include "core/leads/summary_engine.h"
#include "core/team/team_store.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "leads/leads_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/design_environment.h"
#include "ui/design/os_button.h"
#include "ui/design/text_block.h"
#include "ui/leads/panel_pieces.h"
#include "ui/leads/read_card.h"
#include "ui/leads/read_disclosure.h"
#include "ui/team/team_slot_menu.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>

namespace tavik::test {
namespace {

using nlohmann::json;

// A read body as the service stores it.
const char* kBody =
    R"({"reading":"Wants to grow the studio without more hours","pains":["Too busy to post","Leads go cold"],)"
    R"("outcomes":["Ten new clients a month"],"quotes":["Too busy to post"],"questions":["What does it cost?",)"
    R"("Is there a trial?"],"budget":"$2k","objection":"Price","objection_kind":"price","sentiment":"frustrated"})";

class ProfileTabTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        MainThread::drain();
        // Blocking work runs where it is handed over; its landing is posted,
        // so the test decides when it arrives.
        auto inline_ = [](std::function<void()> task) { task(); };
        engine_ = std::make_unique<SummaryEngine>(SummaryEngine::Env{inline_, [] {}, [] {}, env()});
        exec(
            "INSERT INTO team(id, name, email, role, active, updated_at) VALUES('m1', 'Mia', '', 'setter', 1, 1),"
            "('c1', 'Cal', '', 'closer', 1, 1)");
        team_ = std::make_unique<TeamStore>(*db_, clock_);
        team_->load();
        exec(
            "INSERT INTO people(id, display_name, handle, email, phone, setter_id, stage, updated_at) VALUES"
            "('p1', 'Ann', '@@ann@', 'ann@example.com', '', 'm1', 'new_lead', 1)");
        exec(
            "INSERT INTO threads(id, person_id, channel, private, archived, updated_at) "
            "VALUES('t_p1', 'p1', 'instagram', 0, 0, 1)");
        lead("p2", "Bo", "bo");
        lead("p3", "Cy", "cy", 0, 1);
    }
    void TearDown() override {
        tab_.reset();
        MainThread::drain();
        engine_.reset();
        team_.reset();
        LeadsTest::TearDown();
    }

    void storeRead(const std::string& person, double sourceLastAt = 100) {
        exec(
            "INSERT OR REPLACE INTO summaries(id, person_id, kind, body, source_count, source_last_at, generated_at, "
            "updated_at) VALUES('s_" +
            person + "','" + person + "','chat','" + kBody + "', 12, " + std::to_string(sourceLastAt) + ", " +
            std::to_string(clock_.now() - 3 * 3600) + ", 1)");
    }
    static ThreadRowModel row(const std::string& id, std::optional<double> window = std::nullopt,
                              bool archived = false) {
        ThreadRowModel r;
        r.id = id;
        r.stage = "new_lead";
        r.windowExpiresAt = window;
        r.archived = archived;
        return r;
    }
    OSProfileTab::Env tabEnv() {
        auto inline_ = [](std::function<void()> task) { task(); };
        return OSProfileTab::Env{{inline_, env()}, engine_.get(), team_.get(),
                                 &clock_,          &timers_,      {&timers_, nullptr, env()}};
    }
    OSProfileTab& open(const ThreadRowModel& r) {
        tab_ = std::make_unique<OSProfileTab>(r, 1, nullptr, tabEnv());
        // Styled as inside the inbox workspace, where the lead panel sits.
        DesignEnvironment::setInboxWorkspaceStyle(tab_.get(), true);
        tab_->resize(360, 1100);
        tab_->show();
        settle();
        return *tab_;
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            MainThread::drain();
            QApplication::processEvents();
        }
        advanceAnimations(600);
    }
    ReadCard& card() { return *tab_->readCard(); }
    // The whole tab in one picture: as tall as its content.
    void shot(const QString& name) {
        tab_->resize(360, tab_->scroller()->widget()->heightForWidth(360) + 4);
        settle();
        saveShot(tab_.get(), name);
    }
    // Every item showing `text` in the read card, the fold cards and the reading.
    std::vector<std::vector<MarksMenu::Entry>> menusOf(const std::string& text) {
        std::vector<std::vector<MarksMenu::Entry>> out;
        for (ReadPointRow* r : tab_->findChildren<ReadPointRow*>())
            if (r->item() == text) out.push_back(r->menuEntries());
        if (ReadingLine* line = card().readingLine(); line && line->item() == text) out.push_back(line->menuEntries());
        return out;
    }
    static QStringList labels(const std::vector<MarksMenu::Entry>& entries) {
        QStringList out;
        for (const auto& e : entries) out << e.label;
        return out;
    }

    std::unique_ptr<SummaryEngine> engine_;
    std::unique_ptr<TeamStore> team_;
    ManualDelayScheduler timers_;
    std::unique_ptr<OSProfileTab> tab_;
};

TEST_F(ProfileTabTest, ReadingAgainTwiceQuicklySendsOneRequestAndShowsTheFreshRead) {
    gw().on(SummaryEngine::kPath,
            Reply::json({{"body", kBody}, {"sourceCount", 7}, {"generatedAt", clock_.now() - 120}}));
    open(row("p1"));
    EXPECT_EQ(card().readAgainButton()->accessibleName(), "Read this conversation");
    EXPECT_EQ(card().placeholder()->text(), ReadRules::kIdlePlaceholder);

    QTest::mouseClick(card().readAgainButton(), Qt::LeftButton);
    // The request is out and its answer not taken yet: the lead is running.
    EXPECT_FALSE(card().readAgainButton()->isEnabled());
    EXPECT_EQ(card().placeholder()->text(), QString::fromUtf8(ReadRules::kReadingPlaceholder));
    QTest::mouseClick(card().readAgainButton(), Qt::LeftButton);
    card().readAgain();
    settle();

    EXPECT_EQ(gw().requests(SummaryEngine::kPath).size(), 1u);
    EXPECT_EQ(gw().requests(SummaryEngine::kPath)[0].json.value("person", ""), "p1");
    ASSERT_TRUE(tab_->model().chat());
    EXPECT_TRUE(card().readAgainButton()->isEnabled());
    EXPECT_EQ(card().readAgainButton()->accessibleName(), "Read it again");
    ASSERT_NE(card().stampLine(), nullptr);
    EXPECT_EQ(card().stampLine()->text(), QString::fromUtf8("Based on 7 messages \u00B7 2m"));
    ASSERT_NE(card().readingLine(), nullptr);
    EXPECT_EQ(card().readingLine()->text(), "Wants to grow the studio without more hours");
    EXPECT_EQ(card().notReadLine(), nullptr);
}

TEST_F(ProfileTabTest, AFailedReadShowsItsErrorOnlyWhereNoReadIsStored) {
    gw().on(SummaryEngine::kPath, Reply::text("down", 500));
    storeRead("p2");
    struct Case {
        const char* person;
        bool stored;
    };
    for (const Case c : {Case{"p1", false}, Case{"p2", true}}) {
        SCOPED_TRACE(c.person);
        open(row(c.person));
        ASSERT_EQ(tab_->model().chat().has_value(), c.stored);
        const std::optional<ChatSummary> before = tab_->model().chat();
        card().readAgain();
        settle();
        EXPECT_EQ(engine_->lastError(), SummaryEngine::kUnreachableText);
        // The read shown stays as it was.
        EXPECT_EQ(tab_->model().chat(), before);
        if (c.stored) {
            EXPECT_EQ(card().notReadLine(), nullptr);
            EXPECT_NE(card().stampLine(), nullptr);
        } else {
            ASSERT_NE(card().notReadLine(), nullptr);
            EXPECT_EQ(card().notReadLine()->text(), SummaryEngine::kUnreachableText);
        }
    }
}

TEST_F(ProfileTabTest, AMarkShowsOnEveryItemOfThatTextOnceItIsWritten) {
    storeRead("p1");
    open(row("p1"));
    const QStringList both{MarksMenu::kWrong, MarksMenu::kRight};
    // The pain point and the key quote share a text.
    ASSERT_EQ(menusOf("Too busy to post").size(), 2u);

    // Writes off: nothing stored, so both entries stay on offer.
    writable_ = false;
    ReadPointRow* pain = nullptr;
    for (ReadPointRow* r : card().pointRows())
        if (r->item() == "Too busy to post") pain = r;
    ASSERT_NE(pain, nullptr);
    std::unique_ptr<QMenu> menu(pain->menu());
    ASSERT_EQ(menu->actions().size(), 2);
    menu->actions()[1]->trigger();
    for (const auto& entries : menusOf("Too busy to post")) EXPECT_EQ(labels(entries), both);
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 0);

    writable_ = true;
    menu.reset(pain->menu());
    menu->actions()[1]->trigger();
    settle();
    for (const auto& entries : menusOf("Too busy to post")) {
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].label, QString::fromUtf8(MarksMenu::kMarkedRight));
        EXPECT_FALSE(entries[0].enabled);
    }
    EXPECT_EQ(rows("SELECT 1 FROM corrections WHERE person_id = 'p1' AND subject = 'summary' AND verdict = 'right' "
                   "AND said = 'Too busy to post'"),
              1);
    // Other items still offer both; the reading marks with its own subject.
    EXPECT_EQ(labels(menusOf("Leads go cold").at(0)), both);
    menu.reset(card().readingLine()->menu());
    menu->actions()[0]->trigger();
    EXPECT_EQ(labels(menusOf("Wants to grow the studio without more hours").at(0)),
              QStringList{QString::fromUtf8(MarksMenu::kMarkedWrong)});
    EXPECT_EQ(rows("SELECT 1 FROM corrections WHERE subject = 'reading' AND verdict = 'wrong'"), 1);
}

TEST_F(ProfileTabTest, AnArchivedLeadShowsThePrivateCardAndLoadsNoRead) {
    storeRead("p3");
    OSProfileTab& tab = open(row("p3", std::nullopt, true));
    ASSERT_NE(tab.privateCard(), nullptr);
    EXPECT_TRUE(tab.privateCard()->isVisible());
    EXPECT_EQ(tab.readCard(), nullptr);
    EXPECT_EQ(tab.foldCard("quotes"), nullptr);
    EXPECT_EQ(tab.salesEvidence(), nullptr);
    EXPECT_EQ(tab.teamCard(), nullptr);
    EXPECT_FALSE(tab.model().chat());
    ASSERT_NE(tab.contactCell(0), nullptr);
    EXPECT_EQ(tab.contactCell(0)->shownText(), "@cy");
    shot("profile-tab-private");
}

TEST_F(ProfileTabTest, WithoutAReadTheCardExplainsAndTheEmptyContactsAreNotSharedYet) {
    ThreadRowModel r = row("p1");
    ThreadTag origin;
    origin.label = "  OUTBOUND ";
    origin.facet = "origin";
    origin.tagID = "tag_x";
    r.tags.push_back(origin);
    OSProfileTab& tab = open(r);
    ASSERT_NE(tab.outboundLabel(), nullptr);
    EXPECT_NE(tab.readCard(), nullptr);
    ASSERT_NE(card().notReadLine(), nullptr);
    EXPECT_EQ(card().notReadLine()->text(), ReadRules::kNotRead);
    EXPECT_EQ(card().stampLine(), nullptr);
    EXPECT_EQ(card().nextStep(), nullptr);
    EXPECT_EQ(card().section("sentiment")->detail(), "Not read yet");
    EXPECT_FALSE(tab.foldCard("quotes")->isExpanded());

    struct Cell {
        const char* shown;
        bool copy;
    };
    const Cell cells[] = {{"@ann", true}, {"ann@example.com", true}, {ContactCell::kNotShared, false}};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(tab.contactCell(i), nullptr);
        EXPECT_EQ(tab.contactCell(i)->shownText(), cells[i].shown) << i;
        EXPECT_EQ(tab.contactCell(i)->copyButton() != nullptr, cells[i].copy) << i;
    }
    ASSERT_NE(tab.slotMenu(TeamSlot::setter), nullptr);
    EXPECT_EQ(tab.slotMenu(TeamSlot::setter)->assigned()->id, "m1");
    EXPECT_FALSE(tab.slotMenu(TeamSlot::closer)->assigned());
    shot("profile-tab-no-read");
}

TEST_F(ProfileTabTest, AReadGoesStaleOnlyWhenItsNewestMessagePredatesTheWindow) {
    storeRead("p1", 100);
    struct Case {
        std::optional<double> window;
        bool stale;
    };
    for (const Case c : {Case{86'501, false}, Case{std::nullopt, false}, Case{86'502, true}}) {
        SCOPED_TRACE(c.window.value_or(-1));
        OSProfileTab& tab = open(row("p1", c.window));
        ASSERT_NE(card().stampLine(), nullptr);
        EXPECT_EQ(card().stampLine()->text() == ReadRules::kStaleStamp, c.stale);
        ASSERT_NE(card().nextStep(), nullptr);
        EXPECT_EQ(card().nextStep()->next(), "What does it cost?");
        EXPECT_EQ(card().nextStep()->title(), ReadRules::kQuestionTitle);
        EXPECT_EQ(card().nextStep()->stale(), c.stale);
        // The read has quotes and questions: both fold cards open once.
        EXPECT_TRUE(tab.foldCard("quotes")->isExpanded());
        EXPECT_TRUE(tab.foldCard("questions")->isExpanded());
        EXPECT_EQ(card().section("intent")->detail(), "$2k");
        EXPECT_EQ(card().section("sentiment")->detail(), "Frustrated");
    }
    shot("profile-tab-read-stale");
    saveShot(card().nextStep(), "profile-tab-next-step");

    // A fold the user closes stays closed while the revision moves.
    tab_->toggle("quotes");
    tab_->showLead(row("p1", 86'502), 2);
    settle();
    EXPECT_FALSE(tab_->foldCard("quotes")->isExpanded());
    EXPECT_TRUE(tab_->foldCard("questions")->isExpanded());
}

TEST_F(ProfileTabTest, ASavedSlotChangeShowsTheNewHolderAtOnce) {
    OSProfileTab& tab = open(row("p1"));
    TeamSlotMenu* setter = tab.slotMenu(TeamSlot::setter);
    ASSERT_NE(setter, nullptr);
    std::optional<TeamMember> cal;
    for (const TeamMember& m : team_->members())
        if (m.id == "c1") cal = m;
    ASSERT_TRUE(cal);
    tab.slotMenu(TeamSlot::closer)->save(cal);
    settle();
    EXPECT_EQ(tab.model().person().closerId, "c1");
    ASSERT_NE(tab.slotMenu(TeamSlot::closer), nullptr);
    ASSERT_TRUE(tab.slotMenu(TeamSlot::closer)->assigned());
    EXPECT_EQ(tab.slotMenu(TeamSlot::closer)->assigned()->id, "c1");
}

}  // namespace
}  // namespace tavik::test
