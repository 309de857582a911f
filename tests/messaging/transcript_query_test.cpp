#include "core/messaging/transcript_query.h"
#include "core/messaging/inbox_icon_catalog.h"
#include "core/messaging/thread_art.h"
#include "transcript_fixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace tavik::test {
namespace {

using Kind = TranscriptMessage::Kind;

class TranscriptQueryTest : public TranscriptTest {
protected:
    TranscriptQuery::Page load(int window, const std::string& thread = "t1") {
        return TranscriptQuery::load(*db_, "p1", thread, window, times_);
    }
    const TranscriptMessage& message(const TranscriptQuery::Page& page, const std::string& id) {
        for (const auto& item : page.items)
            if (item.id == "msg_" + id) return *item.message();
        ADD_FAILURE() << "no message " << id;
        static TranscriptMessage none;
        return none;
    }
    // A source hook in the leads desk's words for direct messages.
    static void installDmSource() {
        LeadSource::install(
            {[](const std::string& source, const std::string& detail) -> std::optional<LeadSource::Line> {
                 if (source != "dm") return std::nullopt;
                 return LeadSource::Line{
                     detail == "outbound" ? "You sent a direct message" : "Sent you a direct message", "src-dm", {}};
             },
             [](double firstSeen, double fallback) {
                 return std::to_string(static_cast<long long>(firstSeen > 0 ? firstSeen : fallback));
             }});
    }
};

TEST_F(TranscriptQueryTest, ALongThreadShowsItsNewestWindowWithStagesFromTheOldestLoadedMessage) {
    installDmSource();
    seedMessages("t1", 450, kTranscriptNow - 3600);
    const double oldestLoaded = kTranscriptNow - 3600 - 199 * 60;
    stageEvent("e_before", "Qualified", oldestLoaded - 1);
    stageEvent("e_at", "call_booked", oldestLoaded);
    stageEvent("e_after", "Ghost", kTranscriptNow - 7200);

    const auto page = load(200);
    EXPECT_EQ(messageCount(page.items), 200);
    EXPECT_EQ(page.older, 250);
    const auto all = ids(page.items);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](auto& id) { return id.rfind("origin_", 0) == 0; }), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "evt_e_before"), 0);
    EXPECT_EQ(std::count(all.begin(), all.end(), "evt_e_at"), 1);
    EXPECT_EQ(std::count(all.begin(), all.end(), "evt_e_after"), 1);
    EXPECT_EQ(page.items.back().id, "msg_m449");

    // Stage lines name the stage by its label, in the stage's tone.
    for (const auto& item : page.items) {
        if (item.id != "evt_e_after") continue;
        EXPECT_EQ(item.system()->text, "Moved to Ghost");
        EXPECT_EQ(item.system()->glyph, InboxIconCatalog::stageAsset("ghosted"));
        EXPECT_EQ(item.system()->stamp, "8:13 PM");
    }

    // The whole thread: every stage change and the source line first.
    const auto everything = load(INT_MAX);
    EXPECT_EQ(messageCount(everything.items), 450);
    EXPECT_EQ(everything.older, 0);
    ASSERT_EQ(everything.items[1].id, "origin_p1");
    EXPECT_EQ(everything.items[1].at, everything.items[2].at - 1);
    EXPECT_EQ(everything.items[1].system()->text, "You sent a direct message");  // the first line is ours
    EXPECT_EQ(everything.items[1].system()->stamp, "1690000000");
}

TEST_F(TranscriptQueryTest, OlderCountIsWhatLiesBeyondAFullWindow) {
    struct Case {
        int messages, window, older;
    };
    for (const Case c : {Case{5, 5, 0}, Case{6, 5, 1}, Case{4, 5, 0}, Case{0, 5, 0}}) {
        exec("DELETE FROM messages");
        if (c.messages) seedMessages("t1", c.messages, kTranscriptNow - 60);
        const auto page = load(c.window);
        EXPECT_EQ(page.older, c.older) << c.messages << " of window " << c.window;
        EXPECT_EQ(messageCount(page.items), std::min(c.messages, c.window));
    }
}

TEST_F(TranscriptQueryTest, RowsBecomeBubblesByKindWithLengthsAndFallbackTexts) {
    exec(R"(
INSERT INTO messages(id, thread_id, direction, kind, body, media_path, duration_ms, sent_at, updated_at,
                     delivered_at, read_at, send_state, send_error, media_shape, reaction, edited_at, reply_to_context) VALUES
  ('v_null','t1','in','voice','', 'a.m4a', NULL, 1699990001,1, NULL,NULL,NULL,NULL,'0369',NULL,NULL,NULL),
  ('v_neg','t1','in','voice','', NULL, -5, 1699990002,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('v_999','t1','in','voice','', NULL, 999, 1699990003,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('v_75','t1','in','voice','said', NULL, 75000, 1699990004,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('img','t1','out','image','', 'ig-media/p.jpg', 5000, 1699990005,1, 1699990006,1699990007,'sent',NULL,NULL,'❤️',3,''),
  ('vid','t1','in','video','look', 'ig-media/v.mp4', NULL, 1699990006,1, NULL,NULL,NULL,NULL,NULL,NULL,0,NULL),
  ('shr','t1','in','share','Reel', NULL, NULL, 1699990007,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('sty','t1','in','story_reply','wow', NULL, NULL, 1699990008,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,'your story'),
  ('cmt','t1','in','comment','nice', NULL, NULL, 1699990009,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),
  ('btn','t1','out','button','pick', NULL, NULL, 1699990010,1, NULL,NULL,'refused','No.',NULL,NULL,NULL,NULL),
  ('odd','t1','in','Voice','x', NULL, 9000, 1699990011,1, NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL);
)");
    const auto page = load(200);
    struct Case {
        const char* id;
        Kind kind;
        std::optional<std::string> duration;
        std::string text;
    };
    for (const auto& c :
         {Case{"v_null", Kind::voice, "0:00", ""}, Case{"v_neg", Kind::voice, "0:00", ""},
          Case{"v_999", Kind::voice, "0:00", ""}, Case{"v_75", Kind::voice, "1:15", "said"},
          Case{"img", Kind::media, std::nullopt, "ig-media/p.jpg"}, Case{"vid", Kind::media, std::nullopt, "look"},
          Case{"shr", Kind::share, std::nullopt, "Reel"}, Case{"sty", Kind::storyReply, std::nullopt, "wow"},
          Case{"cmt", Kind::storyReply, std::nullopt, "nice"}, Case{"btn", Kind::button, std::nullopt, "pick"},
          Case{"odd", Kind::text, std::nullopt, "x"}}) {
        const auto& m = message(page, c.id);
        EXPECT_EQ(m.kind, c.kind) << c.id;
        EXPECT_EQ(m.duration, c.duration) << c.id;
        EXPECT_EQ(m.text, c.text) << c.id;
    }
    const auto& img = message(page, "img");
    EXPECT_TRUE(img.outbound);
    EXPECT_EQ(img.reaction, "❤️");
    EXPECT_TRUE(img.edited);
    EXPECT_EQ(img.replyContext, std::nullopt);  // empty text counts as none
    EXPECT_EQ(img.deliveredAt, 1699990006);
    EXPECT_EQ(img.readAt, 1699990007);
    EXPECT_EQ(img.sendState, "sent");
    EXPECT_EQ(img.sendError, std::nullopt);
    EXPECT_EQ(message(page, "v_null").shape, "0369");
    EXPECT_EQ(message(page, "btn").sendError, "No.");
    EXPECT_FALSE(message(page, "vid").edited);
}

TEST_F(TranscriptQueryTest, DayLinesOpenEachDayAtItsFirstLine) {
    // Sunday 2023-11-12 23:59 and Monday 00:00 UTC (yesterday), then today.
    exec(R"(
INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES
  ('a','t1','in','text','late',1699833540,1), ('b','t1','out','text','early',1699833600,1),
  ('c','t1','in','text','same day',1699840000,1), ('y','t1','in','text','later',1699900000,1),
  ('n','t1','in','text','today',1699999000,1);
)");
    stageEvent("e1", "won", 1699840000);  // the same time as "c": after it
    const auto page = load(200);
    EXPECT_EQ(ids(page.items), (std::vector<std::string>{"day_1699747200.0", "msg_a", "day_1699833600.0", "msg_b",
                                                         "msg_c", "evt_e1", "msg_y", "day_1699920000.0", "msg_n"}));
    std::map<std::string, std::pair<std::string, double>> days;
    for (const auto& item : page.items)
        if (item.day()) days[item.id] = {item.day()->label, item.at};
    EXPECT_EQ(days["day_1699747200.0"], std::make_pair(std::string("SUNDAY, 12 NOVEMBER"), 1699833540.0));
    EXPECT_EQ(days["day_1699833600.0"], std::make_pair(std::string("Yesterday"), 1699833600.0));
    EXPECT_EQ(days["day_1699920000.0"], std::make_pair(std::string("Today"), 1699999000.0));
    EXPECT_EQ(message(page, "a").stamp, "11:59 PM");
    EXPECT_EQ(message(page, "b").stamp, "12:00 AM");
}

TEST_F(TranscriptQueryTest, TheSourceLineOpensTheConversationWhenTheHookWordsIt) {
    struct Case {
        const char* source;
        const char* detail;
        const char* firstDirection;  // nullptr: no messages at all
        std::optional<std::string> line;
    };
    for (const auto& c : {
             Case{"dm", "", "out", "You sent a direct message"},
             Case{"dm", "instagram_dm", "out", "You sent a direct message"},
             Case{"dm", "story", "out", "Sent you a direct message"},  // only an empty or DM detail is corrected
             Case{"dm", "", "in", "Sent you a direct message"},
             Case{"ad", "", "out", std::nullopt},  // a source the desk does not know
             Case{"", "", "out", std::nullopt},
             Case{"dm", "", nullptr, "Sent you a direct message"},
         }) {
        exec(std::string("DELETE FROM messages; UPDATE people SET source='") + c.source + "', source_detail='" +
             c.detail + "' WHERE id='p1'");
        if (c.firstDirection)
            exec(std::string("INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES "
                             "('f','t1','") +
                 c.firstDirection + "','text','hey',1699999000,1), ('g','t1','in','text','yo',1699999100,1)");
        installDmSource();
        auto page = load(200);
        LeadSource::install({});
        const auto withoutHook = load(200);
        std::optional<std::string> line;
        for (const auto& item : page.items)
            if (item.id == "origin_p1") {
                line = item.system()->text;
                EXPECT_EQ(item.at, c.firstDirection ? 1699999000 - 1 : kTranscriptNow - 1);
            }
        EXPECT_EQ(line, c.line) << c.source << "/" << c.detail << "/" << (c.firstDirection ? c.firstDirection : "-");
        // Without the desk's words there is no line, never a made-up one.
        EXPECT_EQ(messageCount(withoutHook.items), c.firstDirection ? 2 : 0);
        for (const auto& item : withoutHook.items) EXPECT_NE(item.id, "origin_p1");
        if (!c.firstDirection && c.line) {
            EXPECT_EQ(ids(page.items), (std::vector<std::string>{"day_1699920000.0", "origin_p1"}));
            EXPECT_EQ(page.items[0].day()->label, "Today");
        }
    }
}

TEST_F(TranscriptQueryTest, StageLinesUseTheStageLabelOrTheKeyItself) {
    stageEvent("e1", "Call booked", 1699999000);
    stageEvent("e2", "new_conversation", 1699999001);
    stageEvent("e3", "Mystery", 1699999002);
    exec(
        "INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) VALUES "
        "('note','p1','note','Call booked',1699999003,1), ('other','p9','stage','won',1699999004,1)");
    const auto page = load(200);
    std::vector<std::string> texts;
    for (const auto& item : page.items)
        if (item.system()) texts.push_back(item.id + " " + item.system()->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"evt_e1 Moved to Call booked", "evt_e2 Moved to New convo",
                                               "evt_e3 Moved to Mystery"}));
}

TEST_F(TranscriptQueryTest, RepliesKnowWhoWasQuotedAndRunsEndAtTheOtherSide) {
    exec(R"(
INSERT INTO messages(id, thread_id, direction, kind, body, reply_to_context, sent_at, updated_at) VALUES
  ('s','t1','in','story_reply','so cool','your story',1699999001,1),
  ('o1','t1','out','text','price is 90',NULL,1699999002,1),
  ('b1','t1','out','text','hello',NULL,1699999003,1),
  ('b2','t1','in','text','hello',NULL,1699999004,1),
  ('r1','t1','in','text','ok','price is 90',1699999005,1),
  ('r2','t1','in','text','hm','hello',1699999006,1),
  ('r3','t1','out','text','again','later text',1699999007,1),
  ('late','t1','in','text','later text',NULL,1699999008,1);
)");
    const auto page = load(200);
    struct Case {
        const char* id;
        std::optional<bool> quoted;
        const char* label;
        bool endsRun;
    };
    for (const auto& c :
         {Case{"s", std::nullopt, "Replied to your story", true}, Case{"o1", std::nullopt, "You replied", true},
          Case{"b1", std::nullopt, "You replied", true}, Case{"b2", std::nullopt, "Replied to a message", false},
          Case{"r1", true, "Replied to you", false},
          Case{"r2", std::nullopt, "Replied to a message", true},  // both sides said it
          Case{"r3", std::nullopt, "You replied", true},           // only later lines said it
          Case{"late", std::nullopt, "Replied to a message", true}}) {
        const auto& m = message(page, c.id);
        EXPECT_EQ(m.quotedOutbound, c.quoted) << c.id;
        EXPECT_EQ(m.replyLabel(), c.label) << c.id;
        EXPECT_EQ(m.endsRun, c.endsRun) << c.id;
    }
}

TEST(TranscriptMessageTexts, ReplyCaptionsAndWords) {
    struct Case {
        std::optional<std::string> context;
        bool outbound;
        std::optional<bool> quoted;
        const char* label;
    };
    for (const auto& c :
         {Case{"your story", false, true, "Replied to your story"},
          Case{"your story", true, std::nullopt, "You replied to their story"},
          Case{std::nullopt, true, std::nullopt, "You replied"}, Case{"x", false, std::nullopt, "Replied to a message"},
          Case{"x", true, false, "You replied"}, Case{"x", false, false, "Replied to themself"},
          Case{"x", true, true, "You replied to yourself"}, Case{"x", false, true, "Replied to you"}}) {
        TranscriptMessage m;
        m.replyContext = c.context;
        m.outbound = c.outbound;
        m.quotedOutbound = c.quoted;
        EXPECT_EQ(m.replyLabel(), c.label);
    }
    TranscriptMessage m;
    EXPECT_EQ(m.replyWords(), "");
    m.replyContext = "Pick one\n\n[button: Yes]\n[reply: No]\nthanks\n";
    EXPECT_EQ(m.replyWords(), "Pick one\nthanks");
}

TEST_F(TranscriptQueryTest, TouchesChecksIdsInChunksAndStopsAtTheFirstHit) {
    seedMessages("t1", 3, kTranscriptNow, "in_t1_");
    seedMessages("t2", 3, kTranscriptNow, "in_t2_");
    const auto keys = [](int n, int hitAt) {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) out.push_back(i == hitAt ? "in_t1_1" : "nope_" + std::to_string(i));
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::string> keys;
        bool touches;
        int statements;
    };
    for (const auto& c : {
             Case{"nothing", {}, false, 0},
             Case{"450 misses", keys(450, -1), false, 3},
             Case{"hit in the first chunk", keys(450, 10), true, 1},
             Case{"hit in the second chunk", keys(450, 399), true, 2},
             Case{"hit in the last chunk", keys(450, 449), true, 3},
             Case{"another thread's message", {"in_t2_0", "in_t2_1"}, false, 1},
             Case{"thread-wide key", {"nope", "thread/t1"}, true, 0},
             Case{"thread-wide key with a tail", {"thread/t1/x"}, true, 0},
             Case{"another thread's wide key", {"thread/t2", "thread/t11"}, false, 0},
         }) {
        StatementCount checks(*db_, {"SELECT 1 FROM messages"});
        EXPECT_EQ(TranscriptQuery::touches(*db_, "t1", c.keys), c.touches) << c.what;
        EXPECT_EQ(checks.count(), c.statements) << c.what;
    }
}

TEST_F(TranscriptQueryTest, TrackedLinksGiveASlugAndACardOnlyThroughTheLinksHooks) {
    exec(R"(
INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES
  ('l1','t1','out','text','see https://tvk.li/abc and https://tvk.li/def',1699999001,1),
  ('l2','t1','out','text','old one https://www.TVK.li/gone',1699999002,1);
)");
    // Without the links room nothing is a tracked link.
    EXPECT_EQ(TranscriptQuery::trackedSlug("https://tvk.li/abc"), "");
    EXPECT_EQ(message(load(200), "l1").linkSlug, "");

    std::vector<std::vector<std::string>> asked;
    TranscriptLinks::install({[](const std::string& url) {
                                  return url.rfind("https://tvk.li/", 0) == 0 ||
                                         url.rfind("https://www.TVK.li/", 0) == 0;
                              },
                              [&asked](TavikDB&, const std::vector<std::string>& slugs) {
                                  asked.push_back(slugs);
                                  std::vector<std::pair<std::string, TranscriptLinks::Card>> out;
                                  for (const auto& slug : slugs)
                                      if (slug == "abc")
                                          out.push_back({slug,
                                                         {LinkCardSpec{"lk1", "Price sheet", "", "https://example.com"},
                                                          "cards/lk1.png", "https://tvk.li/abc"}});
                                  return out;
                              }});
    struct Case {
        const char* text;
        const char* slug;
    };
    for (const auto& c :
         {Case{"see https://tvk.li/abc and https://tvk.li/def", "abc"},
          Case{"https://tvk.li/ then\nhttps://tvk.li/next", "next"}, Case{"https://tvk.li/deep/abc/", "abc"},
          Case{"https://example.com/abc", ""}, Case{"tvk.li/abc", ""}, Case{"no links here", ""}, Case{"", ""}}) {
        EXPECT_EQ(TranscriptQuery::trackedSlug(c.text), c.slug) << c.text;
    }
    const auto page = load(200);
    EXPECT_EQ(asked, (std::vector<std::vector<std::string>>{{"abc", "gone"}}));
    const auto& carded = message(page, "l1");
    ASSERT_TRUE(carded.linkCard);
    EXPECT_EQ(carded.linkCard->title, "Price sheet");
    EXPECT_EQ(carded.linkCardPath, "cards/lk1.png");
    EXPECT_EQ(carded.linkURL, "https://tvk.li/abc");
    const auto& uncarded = message(page, "l2");  // its link is no longer among the newest
    EXPECT_EQ(uncarded.linkSlug, "gone");
    EXPECT_FALSE(uncarded.linkCard);
    EXPECT_EQ(uncarded.linkURL, "");
}

TEST_F(TranscriptQueryTest, HostileRowsStillGiveAPage) {
    const std::string big(1 << 20, 'x');
    db_->writeLocal([&](sqlite3* h) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h,
                           "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                           "VALUES(?, 't1', ?, ?, ?, ?, 1)",
                           -1, &st, nullptr);
        const auto row = [&](const std::string& id, const std::string& dir, const std::string& kind,
                             const std::string& body, double at) {
            sqlite3_reset(st);
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, dir.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, kind.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, body.data(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 5, at);
            EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        };
        row("big", "in", "text", big, 1699999001);
        row("bad", "sideways", "\xff\xfe", "\xc3\x28 broken \xe2\x82", 1699999002);
        row("alien", "in", "hologram", "?", 1699999003);
        row("sys", "in", "system", "", 1699999004);
        sqlite3_finalize(st);
        return true;
    });
    // NULL in every column that allows it, and a stray text where a number belongs.
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, sent_at, updated_at, duration_ms, edited_at) "
        "VALUES('nulls','t1','in','voice',1699999005,1,'long','soon')");
    exec(
        "INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) "
        "VALUES('e','p1','stage','',1699999006,1)");
    exec("UPDATE people SET source=NULL, source_detail=NULL, first_seen_at=NULL");
    // A time past any calendar.
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
        "VALUES('forever','t1','in','text','x',9e999,1)");

    const auto page = load(200);
    EXPECT_EQ(messageCount(page.items), 5);
    EXPECT_EQ(page.items.back().id, "msg_forever");
    EXPECT_EQ(message(page, "big").text.size(), big.size());
    EXPECT_EQ(message(page, "bad").kind, Kind::text);
    EXPECT_FALSE(message(page, "bad").outbound);
    EXPECT_EQ(message(page, "alien").kind, Kind::text);
    const auto& nulls = message(page, "nulls");
    EXPECT_EQ(nulls.duration, "0:00");
    EXPECT_EQ(nulls.text, "");
    EXPECT_EQ(nulls.replyContext, std::nullopt);
    EXPECT_EQ(nulls.sendState, std::nullopt);
    for (const auto& item : page.items)
        if (item.id == "sys_sys") EXPECT_EQ(item.system()->text, "System event");
}

TEST_F(TranscriptQueryTest, AClosedStoreGivesAnEmptyPageAndNoChanges) {
    installDmSource();
    TavikDB closed(home_->path() / "never-opened");
    EXPECT_EQ(TranscriptQuery::load(closed, "p1", "t1", 200, times_), TranscriptQuery::Page{});
    EXPECT_FALSE(TranscriptQuery::touches(closed, "t1", {"thread/t1"}));
    EXPECT_FALSE(TranscriptQuery::touches(closed, "t1", {"m1"}));
}

TEST(ThreadArtTest, WantsTheCardThenTheMediaAtTheRowsBoxes) {
    const auto msg = [](std::string id, Kind kind, std::string media, std::string card = "") {
        TranscriptMessage m;
        m.id = id;
        m.kind = kind;
        m.mediaPath = std::move(media);
        m.linkCardPath = std::move(card);
        return TranscriptItem{"msg_" + id, 1, std::move(m)};
    };
    const std::vector<TranscriptItem> items{
        TranscriptItem{"day_0.0", 1, TranscriptItem::Day{"Today"}},
        msg("text", Kind::text, "", "cards/a.png"),
        msg("share", Kind::share, "ig-media/s.jpg"),
        msg("voice", Kind::voice, "voice/v.m4a"),
        msg("story", Kind::storyReply, "ig-media/st.jpg", "cards/b.png"),
        msg("photo", Kind::media, "ig-media/p.jpg"),
        msg("nothing", Kind::media, ""),
        TranscriptItem{"sys_x", 1, TranscriptItem::System{"System event", "", "", {}}},
    };
    EXPECT_EQ(ThreadArt::wants(items), (std::vector<ThreadArt::Want>{{"cards/a.png", 260, 195},
                                                                     {"ig-media/s.jpg", 244, 305},
                                                                     {"cards/b.png", 260, 195},
                                                                     {"ig-media/st.jpg", 155, 240},
                                                                     {"ig-media/p.jpg", 244, 390.4}}));
}

}  // namespace
}  // namespace tavik::test
