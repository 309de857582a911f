// The conversation pane over a real workspace store in a temporary home:
// which rows it builds, the "earlier" header and paging, the scroll rules
// under real layout, live updates from another process, the reply slot and
// pictures of the pane.
#include "ui/messaging/transcript_view.h"
#include "ui/messaging/composer_view.h"
#include "ui/messaging/transcript_placeholders.h"

#include "core/gateway/account_credential.h"
#include "core/messaging/lead_services.h"
#include "core/platform/change_notice.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/child_process.h"
#include "support/eventually.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "ui/design/ax_lean.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

constexpr double kNow = 1'800'000'000.0;  // 08:00 UTC

class TranscriptViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::drain();
        LeadServices::install({});
        db = std::make_unique<TavikDB>(home.path() / "db");
        db->setWriteEnabled([] { return true; });
        ASSERT_TRUE(db->open());
        exec(
            "INSERT INTO people(id, display_name, handle, stage, updated_at) VALUES ('p1','Ada Lane','ada',"
            "'new_lead',1)");
        exec("INSERT INTO threads(id, person_id, channel, updated_at) VALUES ('t1','p1','instagram',1)");
    }
    void TearDown() override {
        view.reset();
        AccountCredential::installSource(nullptr);
        MainThread::drain();
        LeadServices::install({});
        db.reset();
    }

    void exec(const std::string& sql, const std::vector<DemoSeed::B>& values = {}) {
        ASSERT_TRUE(db->writeLocal([&](sqlite3* h) { return DemoSeed::exec(h, sql, values); }));
    }
    // `n` text messages, one every 30 s up to `last`, alternating in and out.
    void addMessages(int n, double last = kNow - 60, const std::string& prefix = "m") {
        ASSERT_TRUE(db->writeLocal([&](sqlite3* h) {
            for (int i = 0; i < n; ++i) {
                const double at = last - 30.0 * (n - 1 - i);
                if (!DemoSeed::exec(h,
                                    "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                                    "VALUES (?, 't1', ?, 'text', ?, ?, ?)",
                                    {prefix + std::to_string(i), std::string(i % 2 ? "out" : "in"),
                                     "Message number " + std::to_string(i), at, at}))
                    return false;
            }
            return true;
        }));
    }
    // One message written the way the program's writers do, heard by the pane.
    void arrive(const std::string& id, const std::string& body, double at) {
        ASSERT_TRUE(db->apply("messages", id, "insert", "test", [&](sqlite3* h) {
            return DemoSeed::exec(h,
                                  "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                                  "VALUES (?, 't1', 'in', 'text', ?, ?, ?)",
                                  {id, body, at, at});
        }));
    }

    TranscriptView& open(int width = 480, int height = 300) {
        TranscriptView::Env env;
        env.db = db.get();
        env.clock = &clock;
        env.scheduler = &delays;
        env.identity = [] { return std::string("team|me@x.io"); };
        env.times = &times;
        TranscriptView::Args args;
        args.personId = "p1";
        args.threadId = "t1";
        args.avatarSeed = "Ada Lane";
        view = std::make_unique<TranscriptView>(std::move(args), std::move(env));
        view->resize(width, height);
        view->show();
        settle();
        return *view;
    }
    // Until the model's work has come back and the layout has settled.
    void settle() {
        const auto give = std::chrono::steady_clock::now() + 30s;
        int quiet = 0;
        while (quiet < 3 && std::chrono::steady_clock::now() < give) {
            db->read([](sqlite3*) {});
            const int ran = MainThread::drain();
            QCoreApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (ran == 0 && !view->model().busy()) {
                ++quiet;
            } else {
                quiet = 0;
                MainThread::waitForWork(2ms);
            }
        }
    }
    void tick(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.04) {
            clock.advance(0.04);
            delays.advance(0.04);
            settle();
        }
    }
    QScrollBar* bar() const { return view->scrollArea()->verticalScrollBar(); }
    int gap() const { return bar()->maximum() - bar()->value(); }
    // The first built row whose bottom lies below the top of the viewport.
    QWidget* firstVisibleRow() const {
        for (QWidget* row : view->rows())
            if (row->mapTo(view->scrollArea()->viewport(), QPoint(0, row->height())).y() > 0) return row;
        return nullptr;
    }
    int topOf(QWidget* row) const { return row->mapTo(view->scrollArea()->viewport(), QPoint(0, 0)).y(); }
    int itemCount() const { return int(view->model().items().get().size()); }

    TempHome home;
    ManualClock clock{kNow};
    ManualDelayScheduler delays;
    TranscriptTimes times{"UTC", "en_US", clock};
    std::unique_ptr<TavikDB> db;
    std::unique_ptr<TranscriptView> view;
};

TEST_F(TranscriptViewTest, BuildsTheNewestSixtyRowsAndRevealsOlderOnesSixtyAtATime) {
    addMessages(500);
    TranscriptView& v = open();
    ASSERT_EQ(v.model().olderMessages().get(), 300);
    const int items = itemCount();
    ASSERT_GE(items, 200);  // 200 messages and their day line
    EXPECT_EQ(v.rows().size(), 60u);
    EXPECT_EQ(v.rowIds().back(), "msg_m499");
    EXPECT_EQ(v.headerText(), TranscriptView::earlierText(items - 60 + 300));
    EXPECT_EQ(gap(), 0) << "opens on the newest message";

    // The first reveal leaves 80 hidden: no older page yet.
    const auto pages = v.model().pagesLoaded();
    EXPECT_EQ(v.revealPage(), TranscriptView::Reveal::revealed);
    settle();
    EXPECT_EQ(v.rows().size(), 120u);
    EXPECT_EQ(v.headerText(), TranscriptView::earlierText(items - 120 + 300));
    EXPECT_EQ(v.model().pagesLoaded(), pages);

    // The second reveal (fewer than 120 hidden) also asks for the older page.
    EXPECT_EQ(v.revealPage(), TranscriptView::Reveal::revealed);
    settle();
    EXPECT_GT(v.model().pagesLoaded(), pages);
    EXPECT_EQ(v.model().olderMessages().get(), 100);
    EXPECT_EQ(v.rows().size(), 180u);
    EXPECT_EQ(v.headerText(), TranscriptView::earlierText(itemCount() - 180 + 100));
}

TEST_F(TranscriptViewTest, RevealingOlderRowsKeepsTheRowsOnScreenStill) {
    addMessages(300);
    TranscriptView& v = open();
    bar()->setValue(bar()->maximum() / 2);
    settle();
    QWidget* first = firstVisibleRow();
    ASSERT_NE(first, nullptr);
    const int before = topOf(first);
    EXPECT_EQ(v.revealPage(), TranscriptView::Reveal::revealed);
    settle();
    ASSERT_EQ(v.rows().size(), 120u);
    EXPECT_LE(std::abs(topOf(first) - before), 1);
}

TEST_F(TranscriptViewTest, AReaderNearTheBottomStaysPinnedWhenAMessageArrives) {
    addMessages(80);
    TranscriptView& v = open();
    for (int keep : {0, 8, 12}) {
        SCOPED_TRACE(keep);
        bar()->setValue(bar()->maximum() - keep);
        settle();
        const std::string id = "live" + std::to_string(keep);
        arrive(id, "A longer message that arrives while the reader waits at the bottom", kNow + keep);
        ASSERT_TRUE(eventually(
            [&] {
                settle();
                return v.rowFor("msg_" + id) != nullptr;
            },
            10s));
        settle();
        EXPECT_EQ(v.rows().size(), 60u) << "still the newest sixty";
        EXPECT_LE(gap(), keep);
        QWidget* newest = v.rowFor("msg_" + id);
        EXPECT_LE(topOf(newest) + newest->height(), view->scrollArea()->viewport()->height());
    }
}

TEST_F(TranscriptViewTest, AViewportChangeKeepsTheBottomGapOrTheReadersOffset) {
    addMessages(80);
    TranscriptView& v = open(480, 400);
    struct Case {
        int gap;
        bool pinned;
    };
    for (const Case c : {Case{0, true}, Case{9, true}, Case{12, true}, Case{13, false}, Case{150, false}}) {
        SCOPED_TRACE(c.gap);
        v.resize(480, 400);
        settle();
        bar()->setValue(bar()->maximum() - c.gap);
        settle();
        const int offset = bar()->value();
        v.resize(480, 330);  // the window gets shorter: the content outgrows the view by 70 more
        settle();
        if (c.pinned) {
            EXPECT_EQ(gap(), c.gap);
        } else {
            EXPECT_EQ(bar()->value(), offset);
        }
    }
}

TEST_F(TranscriptViewTest, AParkedPaneNeverPagesAndPagesOnceActiveAgain) {
    addMessages(300);
    TranscriptView& v = open();
    v.setActive(false);
    EXPECT_FALSE(v.model().active());
    bar()->setValue(0);  // the header is in view and the reader rests at the top
    tick(3);
    EXPECT_EQ(v.rows().size(), 60u);

    v.setActive(true);
    tick(0.5);
    EXPECT_GT(v.rows().size(), 60u);
}

TEST_F(TranscriptViewTest, RestingNearTheTopRevealsTheRestAndStops) {
    addMessages(100);
    TranscriptView& v = open(480, 1800);
    // A tall window: the reader at the newest message rests within three
    // screens of the top, so the idle check reveals what is hidden.
    EXPECT_EQ(v.rows().size(), 60u);
    tick(1.5);
    EXPECT_EQ(int(v.rows().size()), itemCount());
    EXPECT_EQ(v.header(), nullptr);
    EXPECT_EQ(v.revealPage(), TranscriptView::Reveal::done);
    tick(2);
    EXPECT_EQ(delays.pending(), 0u) << "no check keeps repeating once everything is shown";
}

TEST_F(TranscriptViewTest, ShowsLoadingThenEmptyWithoutAHeader) {
    TranscriptView& v = open();
    EXPECT_EQ(v.rows().size(), 0u);
    EXPECT_EQ(v.header(), nullptr);
    EXPECT_NE(v.shownBody(), v.scrollArea());

    // A short conversation with nothing older: every line and no header.
    addMessages(20);
    arrive("last", "hello", kNow);
    ASSERT_TRUE(eventually(
        [&] {
            settle();
            return v.rowFor("msg_last") != nullptr;
        },
        10s));
    EXPECT_EQ(int(v.rows().size()), itemCount());
    EXPECT_EQ(v.header(), nullptr);
    EXPECT_EQ(v.shownBody(), v.scrollArea());
}

TEST_F(TranscriptViewTest, AMessageFromAnotherProcessShowsWithinHalfASecond) {
    db->setChangeNotice(ChangeNotice::named(kDatabaseChangedNotice));
    addMessages(10);
    TranscriptView& v = open();
    ASSERT_EQ(run({STORE_WRITER, (home.path() / "db").string(), "--message", "from_child", "t1", "Hi there"}), 0);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(eventually(
        [&] {
            settle();
            return v.rowFor("msg_from_child") != nullptr;
        },
        5s));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    EXPECT_EQ(AXLean::label(v.rowFor("msg_from_child")), "Hi there");
}

TEST_F(TranscriptViewTest, TheReplySlotFollowsWhoMayReply) {
    struct Case {
        const char* name;
        const char* role;  // empty: nobody signed in, which reads as the owner
        std::function<bool(const std::string&)> canReply;
        const char* shown;
    };
    const Case cases[] = {
        {"no hook, the owner", "", nullptr, "tavik.composer"},
        {"no hook, a teammate", "setter", nullptr, "tavik.transcript.readOnly"},
        {"the hook allows", "setter", [](const std::string& p) { return p == "p1"; }, "tavik.composer"},
        {"the hook refuses", "", [](const std::string&) { return false; }, "tavik.transcript.readOnly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (*c.role) {
            AccountCredential credential;
            credential.token = "tok";
            credential.email = "mia@ex.com";
            credential.team = "t";
            credential.role = c.role;
            AccountCredential::installSource([credential] { return std::optional<AccountCredential>(credential); });
        } else {
            AccountCredential::installSource(nullptr);
        }
        LeadServices s;
        s.canReply = c.canReply;
        LeadServices::install(s);
        view.reset();
        TranscriptView& v = open();
        ASSERT_NE(v.footer(), nullptr);
        EXPECT_EQ(v.footer()->objectName().toStdString(), c.shown);
        EXPECT_TRUE(v.footer()->isVisible());
        EXPECT_EQ(v.footer() == v.composer(), std::string(c.shown) == "tavik.composer");
    }
    AccountCredential::installSource(nullptr);
}

TEST_F(TranscriptViewTest, ANewFaceKeepsTheComposersDraftAndMovesItsReplyWindow) {
    TranscriptView& v = open();
    ASSERT_NE(v.composer(), nullptr);
    v.composer()->model().setDraft("half a thought");
    const auto rowsBefore = v.rows();
    v.setFace({"Ada Lane", "avatars/ada.jpg", clock.now() + 3600});
    settle();
    EXPECT_EQ(v.composer()->model().draft().get(), "half a thought");
    EXPECT_EQ(v.composer()->windowStatus()->expiresAt(), std::optional<double>(clock.now() + 3600));
    EXPECT_EQ(v.rows().size(), rowsBefore.size());
}

TEST_F(TranscriptViewTest, PictureOfAPaneWithDayLinesAStageLineAndSeveralKinds) {
    const double day = 86'400;
    const auto msg = [&](const std::string& id, const std::string& dir, const std::string& kind,
                         const std::string& body, double at, DemoSeed::B reply = {}, DemoSeed::B state = {},
                         DemoSeed::B error = {}) {
        exec(
            "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at, reply_to_context, "
            "send_state, send_error) VALUES (?, 't1', ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, dir, kind, body, at, at, reply, state, error});
    };
    msg("a1", "in", "story_reply", "This looks amazing, how do I join?", kNow - 2 * day - 3000,
        std::string("your story"));
    msg("a2", "out", "text", "Thanks Ada! Happy to walk you through it.", kNow - 2 * day - 2900, {},
        std::string("sent"));
    msg("a3", "in", "text", "What does the coaching cost?", kNow - day - 4000);
    msg("a4", "out", "button", "Here are the options", kNow - day - 3900, {}, std::string("sent"));
    msg("a5", "in", "system", "Automation sent the welcome sequence", kNow - day - 3800);
    exec(
        "INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) VALUES ('e1','p1','stage',"
        "'call_booked',?,?)",
        {kNow - 1800, kNow - 1800});
    msg("a6", "in", "text", "Booked for Thursday!", kNow - 1700, std::string("Here are the options"));
    msg("a7", "out", "text", "Great, see you then.", kNow - 1600, {}, std::string("refused"),
        std::string("Instagram refused the message."));
    msg("a8", "out", "text", "Sending you the prep notes now.", kNow - 1500);

    TranscriptView& v = open(560, 760);
    ASSERT_NE(v.rowFor("evt_e1"), nullptr);
    int days = 0;
    for (const auto& id : v.rowIds()) days += id.rfind("day_", 0) == 0;
    EXPECT_EQ(days, 3);
    EXPECT_EQ(AXLean::label(v.rowFor("msg_a8")), "You: Sending you the prep notes now.");
    saveShot(&v, "transcript-pane");
    saveShot(&v, "transcript-pane", 2.0);
}

TEST(TranscriptViewRulesTest, ReceiptsShowForTheNewestOutboundAndForFailures) {
    struct Case {
        bool outbound;
        std::optional<std::string> state;
        std::optional<std::string> receiptOn;
        bool shown;
    };
    const Case cases[] = {
        {true, std::nullopt, "m1", true},  // the newest outbound
        {true, "sent", "m2", false},       // an older delivered one
        {true, "refused", "m2", true},     // a failure, even when not the newest
        {true, "not_signed_in", std::nullopt, true},
        {true, "window_closed", "m2", true},
        {true, "rate_limited", "m2", true},  // a reason the gateway gave is a failure too
        {true, "", "m2", false},
        {false, "refused", "m1", false},  // inbound never
    };
    for (const Case& c : cases) {
        TranscriptMessage m;
        m.id = "m1";
        m.outbound = c.outbound;
        m.sendState = c.state;
        EXPECT_EQ(TranscriptView::showReceipt(m, c.receiptOn), c.shown)
            << c.outbound << " " << c.state.value_or("-") << " " << c.receiptOn.value_or("-");
    }
}

TEST(TranscriptViewRulesTest, SpokenLabelsReadEachKindOfLine) {
    TranscriptItem day{"day_1", 0, TranscriptItem::Day{"Today"}};
    EXPECT_EQ(TranscriptView::axLabel(day), "Today");
    TranscriptItem system{"evt_1", 0, TranscriptItem::System{"Moved to Call booked", "9:00 AM", "", {}}};
    EXPECT_EQ(TranscriptView::axLabel(system), "Moved to Call booked");

    TranscriptMessage reply;
    reply.kind = TranscriptMessage::Kind::storyReply;
    reply.outbound = true;
    reply.text = "Love this";
    reply.replyContext = "Your story";
    const TranscriptItem item{"msg_1", 0, reply};
    const QString label = TranscriptView::axLabel(item);
    EXPECT_EQ(label, QString::fromStdString(reply.replyLabel() + ": " + reply.replyWords() + ". ") +
                         QStringLiteral("You: Love this"));
    reply.replyContext.reset();
    reply.outbound = false;
    EXPECT_EQ(TranscriptView::axLabel({"msg_2", 0, reply}), "Love this");
}

}  // namespace
}  // namespace tavik::test
