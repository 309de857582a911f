// The suggested replies in the real composer, over a real workspace store
// with the loopback gateway playing the assistant: fetching on demand,
// putting a draft into the message, a change of conversation mid-fetch,
// failures, private leads, requests from other rooms, and pictures.
// Fetches run on a queue the test releases, so every late answer is staged.
#include "ui/leads/suggestion_chips.h"

#include "core/health/product_telemetry.h"
#include "core/leads/reply_draft_model.h"
#include "core/messaging/ig_typing.h"
#include "core/messaging/lead_services.h"
#include "core/messaging/window_clock.h"
#include "core/platform/file_picker.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "core/util/workspace_notifications.h"
#include "leads/leads_fixture.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/os_button.h"
#include "ui/leads/more_suggestions.h"
#include "ui/leads/reply_pill.h"
#include "ui/leads/reply_preview_content.h"
#include "ui/leads/reply_suggestions_row.h"
#include "ui/messaging/composer_view.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <thread>

namespace tavik::test {
namespace {

using nlohmann::json;

class ChipsNoPhotoPicker final : public FilePicker {
public:
    std::optional<std::filesystem::path> choosePhoto() override { return std::nullopt; }
};

json chipsDraft(const std::string& kind, const std::string& text, std::vector<std::string> unverified = {}) {
    return {{"id", "d_" + kind},           {"kind", kind},
            {"approach", "Straight"},      {"text", text},
            {"answers", "their question"}, {"why", "They asked about the price twice."},
            {"unverified", unverified}};
}

const std::string kChipsDirect = "It is $400 a month, and you can start next week.";

json chipsAnswer() {
    return {{"drafts",
             {chipsDraft("direct", kChipsDirect, {"$400 a month", "next week"}),
              chipsDraft("pivot", "Before the price: what result would make this worth it for you?"),
              chipsDraft("question", "Would a short call this week help you decide?")}},
            {"missing", json::array()}};
}

// Ann ("p1", threads t_p1 and t2_p1) and Dee ("p4") are open leads; Bo
// ("p2") is private. Composers are made on demand; their rows fetch on the
// test's queue.
class SuggestionChipsTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        MainThread::drain();
        lead("p1", "Ann", "ann");
        lead("p2", "Bo", "bo", 1);
        lead("p4", "Dee", "dee");
        exec("INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t2_p1','p1','instagram',1)");
        LeadServices s;
        s.isPrivate = [this](const std::string& p) { return PrivateLeads::isPrivate(p, env()); };
        LeadServices::install(s);
        gw().on(ReplyDrafts::kPath, Reply::json(chipsAnswer()));
        typing_ = std::make_unique<IGTyping>(IGTyping::Options{&clock_, db_.get(), nullptr, [] { return false; }});
        ReplyDraftModel::Env rows;
        rows.runTask = [this](std::function<void()> task) { queued_.push_back(std::move(task)); };
        rows.leads.emplace(env());
        ComposerView::installSuggestions(ReplySuggestionsRow::factory(rows));
        ProductTelemetry::installTap([this](ProductEvent e, const json&) { events_.emplace_back(rawValue(e)); });
    }
    void TearDown() override {
        views_.clear();
        ComposerView::installSuggestions(nullptr);
        ProductTelemetry::installTap(nullptr);
        queued_.clear();
        MainThread::drain();
        typing_->settle();
        typing_.reset();
        LeadServices::install({});
        LeadsTest::TearDown();
    }

    ComposerView& open(const std::string& person, const std::string& thread) {
        ComposerModel::Env e;
        e.db = db_.get();
        e.clock = &clock_;
        e.delays = &delays_;
        e.picker = &picker_;
        e.typing = typing_.get();
        e.runTask = [](std::function<void()> task) { task(); };
        auto view =
            std::make_unique<ComposerView>(person, thread, WindowClock::shared().now().get() + 5 * 3600, std::move(e));
        view->resize(640, 420);
        view->show();
        views_.push_back(std::move(view));
        settle();
        return *views_.back();
    }
    static ReplySuggestionsRow* rowOf(ComposerView& v) {
        return v.findChild<ReplySuggestionsRow*>(QStringLiteral("tavik.replySuggestions"));
    }
    static SuggestionChips& chipsOf(ComposerView& v) {
        ReplySuggestionsRow* row = rowOf(v);
        EXPECT_NE(row, nullptr);
        EXPECT_NE(row->chips(), nullptr);
        return *row->chips();
    }
    void settle() {
        MainThread::drain();
        QCoreApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        test::advanceAnimations(600);
    }
    void tap(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        settle();
    }
    // Runs the fetches asked for so far, each on a worker of its own as in
    // the program, and lands their answers.
    void answerFetches() {
        auto tasks = std::move(queued_);
        queued_.clear();
        for (auto& t : tasks) std::thread(std::move(t)).join();
        settle();
    }
    std::vector<GatewayRequest> asked() { return gw().requests(ReplyDrafts::kPath); }
    static QString status(SuggestionChips& c) { return c.statusLabel() ? c.statusLabel()->text() : QString(); }
    static std::string shown(SuggestionChips& c) { return c.content() ? c.content()->reply().text : std::string(); }

    ManualDelayScheduler delays_;
    ChipsNoPhotoPicker picker_;
    std::unique_ptr<IGTyping> typing_;
    std::vector<std::unique_ptr<ComposerView>> views_;
    std::vector<std::function<void()>> queued_;
    std::vector<std::string> events_;
};

TEST_F(SuggestionChipsTest, OneFetchOnTheFirstChipServesAllThree) {
    ComposerView& v = open("p1", "t_p1");
    SuggestionChips& c = chipsOf(v);
    EXPECT_TRUE(c.isVisible());
    EXPECT_FALSE(c.panel()->isVisible());
    EXPECT_FALSE(c.refreshChip()->isVisible());
    EXPECT_EQ(c.pill(ReplyKind::direct)->accessibleName(), "Preview Direct Answer");
    EXPECT_EQ(c.pill(ReplyKind::pivot)->shownText(), "Value Pivot");
    EXPECT_TRUE(queued_.empty());  // showing the row asks nothing
    test::saveShot(&c, "reply-chips-row");
    test::saveShot(&c, "reply-chips-row", 2.0);

    tap(c.pill(ReplyKind::direct));
    ASSERT_EQ(queued_.size(), 1u);
    EXPECT_TRUE(c.pill(ReplyKind::direct)->working());
    EXPECT_EQ(c.pill(ReplyKind::direct)->shownText(), QString::fromUtf8("Drafting\u2026"));
    EXPECT_FALSE(c.pill(ReplyKind::pivot)->working());
    EXPECT_EQ(status(c).toStdString(), ReplyDraftModel::kWorkingText);
    test::saveShot(&c, "reply-preview-loading");
    test::saveShot(&c, "reply-preview-loading", 2.0);

    answerFetches();
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(shown(c), kChipsDirect);
    EXPECT_TRUE(c.pill(ReplyKind::direct)->selected());
    EXPECT_TRUE(c.pill(ReplyKind::direct)->warn());  // it holds claims to check
    EXPECT_FALSE(c.pill(ReplyKind::pivot)->warn());
    EXPECT_TRUE(c.refreshChip()->isVisible());
    EXPECT_TRUE(c.refreshChip()->isEnabled());
    ASSERT_NE(c.content()->checkLabel(), nullptr);
    EXPECT_EQ(c.content()->checkLabel()->text(), "Check before sending: $400 a month, next week");
    test::saveShot(&c, "reply-preview-draft");
    test::saveShot(&c, "reply-preview-draft", 2.0);

    tap(c.pill(ReplyKind::pivot));
    EXPECT_EQ(shown(c), chipsAnswer()["drafts"][1]["text"]);
    EXPECT_FALSE(c.pill(ReplyKind::direct)->selected());
    tap(c.pill(ReplyKind::question));
    EXPECT_EQ(shown(c), chipsAnswer()["drafts"][2]["text"]);
    test::saveShot(&c, "reply-preview-more");
    test::saveShot(&c, "reply-preview-more", 2.0);
    tap(c.pill(ReplyKind::question));  // its own chip closes the panel
    EXPECT_FALSE(c.panel()->isVisible());
    EXPECT_TRUE(queued_.empty());
    EXPECT_EQ(asked().size(), 1u);
}

TEST_F(SuggestionChipsTest, UseReplyReplacesABlankMessageAddToDraftKeepsTheUsersText) {
    ComposerView& v = open("p1", "t_p1");
    SuggestionChips& c = chipsOf(v);
    struct Case {
        std::string before;
        const char* button;
        std::string after;
    } cases[] = {
        {"", "Use reply", kChipsDirect},
        {"  \n\t ", "Use reply", kChipsDirect},
        {"  Hi Ann, thanks!  ", "Add to draft", "  Hi Ann, thanks!  \n\n" + kChipsDirect},
    };
    for (const auto& k : cases) {
        v.model().setDraft(k.before);
        tap(c.pill(ReplyKind::direct));
        answerFetches();
        ASSERT_NE(c.content(), nullptr) << k.before;
        EXPECT_EQ(c.content()->insertLabel(), k.button) << k.before;
        tap(c.content()->insertButton());
        EXPECT_EQ(v.model().draft().get(), k.after);
        EXPECT_EQ(v.input()->text().toStdString(), k.after);
        EXPECT_EQ(v.model().usedDraft().get(), kChipsDirect);
        EXPECT_FALSE(c.panel()->isVisible());
    }
    EXPECT_EQ(std::count(events_.begin(), events_.end(), "draft_inserted"), 3);
    EXPECT_EQ(asked().size(), 1u);  // the drafts stayed for the later previews
}

TEST_F(SuggestionChipsTest, AConversationChangeMidFetchDropsTheLateAnswer) {
    ComposerView& v = open("p1", "t_p1");
    tap(chipsOf(v).pill(ReplyKind::direct));
    answerFetches();
    tap(chipsOf(v).content()->insertButton());
    ASSERT_TRUE(v.model().usedDraft().get());

    tap(chipsOf(v).refreshChip());
    ASSERT_EQ(queued_.size(), 1u);
    EXPECT_FALSE(chipsOf(v).refreshChip()->isEnabled());  // greyed while a fetch is out
    v.showConversation("p1", "t2_p1", std::nullopt);
    settle();
    SuggestionChips& c = chipsOf(v);
    EXPECT_FALSE(c.panel()->isVisible());
    EXPECT_FALSE(v.model().usedDraft().get());

    answerFetches();
    EXPECT_EQ(asked().size(), 2u);  // it went out, and nothing came of it
    EXPECT_FALSE(c.panel()->isVisible());
    EXPECT_FALSE(c.refreshChip()->isVisible());
    for (ReplyKind k : kReplyKinds) EXPECT_FALSE(c.pill(k)->selected() || c.pill(k)->warn());
}

TEST_F(SuggestionChipsTest, AFailedRefreshHidesTheRefreshChipAndTryAgainRecovers) {
    ComposerView& v = open("p1", "t_p1");
    SuggestionChips& c = chipsOf(v);
    tap(c.pill(ReplyKind::pivot));
    answerFetches();
    v.model().setDraft("my own words");

    gw().on(ReplyDrafts::kPath, Reply::text("<html>Bad gateway</html>", 502, "text/html"));
    tap(c.refreshChip());
    answerFetches();
    EXPECT_FALSE(c.refreshChip()->isVisible());
    EXPECT_EQ(status(c).toStdString(), ReplyDraftModel::kFailedText);
    EXPECT_EQ(v.model().draft().get(), "my own words");  // a failure never touches the message
    test::saveShot(&c, "reply-preview-failed");

    gw().on(ReplyDrafts::kPath,
            Reply::json({{"drafts", {chipsDraft("direct", "Only a direct one")}}, {"missing", json::array()}}));
    tap(c.tryAgainButton());
    answerFetches();
    EXPECT_TRUE(c.pill(ReplyKind::pivot)->selected());
    EXPECT_EQ(status(c).toStdString(), ReplyDraftModel::kNoneText);
    EXPECT_TRUE(c.refreshChip()->isVisible());
    EXPECT_NE(c.tryAgainButton(), nullptr);
}

TEST_F(SuggestionChipsTest, APrivateLeadShowsNoRow) {
    ComposerView& v = open("p2", "t_p2");
    EXPECT_TRUE(!v.suggestions() || !v.suggestions()->isVisible());

    // The row checks on its own too, whatever the composer decided.
    ReplySuggestionsRow row("p2", "t_p2", v.model(), [&] {
        ReplyDraftModel::Env e;
        e.leads.emplace(env());
        return e;
    }());
    EXPECT_EQ(row.model(), nullptr);
    EXPECT_EQ(row.chips(), nullptr);
    NotificationCenter::defaultCenter().post(workspace::inboxDraftReply, {{"kind", "direct"}});
    settle();
    EXPECT_TRUE(queued_.empty());
    EXPECT_TRUE(asked().empty());
}

TEST_F(SuggestionChipsTest, RequestsFromOtherRooms) {
    ComposerView& ann = open("p1", "t_p1");
    ComposerView& dee = open("p4", "t_p4");
    auto post = [this](NotificationCenter::UserInfo info) {
        NotificationCenter::defaultCenter().post(workspace::inboxDraftReply, info);
        settle();
    };

    post({{workspace::kObjectKey, "p9"}, {"kind", "pivot"}});
    EXPECT_FALSE(chipsOf(ann).panel()->isVisible());
    EXPECT_FALSE(chipsOf(dee).panel()->isVisible());
    EXPECT_TRUE(queued_.empty());

    // Naming nobody reaches every row; an unknown kind is a direct answer.
    post({{"kind", "rebuttal"}});
    EXPECT_TRUE(chipsOf(ann).pill(ReplyKind::direct)->selected());
    EXPECT_TRUE(chipsOf(dee).pill(ReplyKind::direct)->selected());
    answerFetches();
    EXPECT_EQ(asked().size(), 2u);

    // A signal with a suggested action: fresh drafts aimed at it, in that row only.
    post({{workspace::kObjectKey, "p1"}, {"kind", "question"}, {"signal", "tag_sig_price"}});
    EXPECT_TRUE(chipsOf(ann).pill(ReplyKind::question)->working());
    EXPECT_FALSE(chipsOf(ann).refreshChip()->isVisible());  // the old drafts are gone
    EXPECT_TRUE(chipsOf(dee).pill(ReplyKind::direct)->selected());
    answerFetches();
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked()[2].json["person"], "p1");
    EXPECT_EQ(asked()[2].json["signal"], "tag_sig_price");
    EXPECT_EQ(shown(chipsOf(ann)), chipsAnswer()["drafts"][2]["text"]);

    // A signal without one acts as the chip of its kind: it opens, then closes.
    post({{workspace::kObjectKey, "p4"}, {"kind", "pivot"}, {"signal", "tag_made_up"}});
    EXPECT_EQ(shown(chipsOf(dee)), chipsAnswer()["drafts"][1]["text"]);
    post({{workspace::kObjectKey, "p4"}, {"kind", "pivot"}});
    EXPECT_FALSE(chipsOf(dee).panel()->isVisible());
    EXPECT_TRUE(queued_.empty());
    EXPECT_EQ(asked().size(), 3u);
}

}  // namespace
}  // namespace tavik::test
