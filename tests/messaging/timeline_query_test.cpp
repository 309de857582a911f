#include "core/messaging/timeline_query.h"

#include "core/platform/time_format.h"
#include "core/store/tavik_schema.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tavik {

void PrintTo(const TimelineEvent& e, std::ostream* os) {
    *os << "{" << e.id << " " << e.kind << " '" << e.title << "' detail=" << e.detail.value_or("-")
        << " actor=" << e.actorId.value_or("-") << "/" << e.actorKind.value_or("-")
        << " ref=" << e.refTable.value_or("-") << "/" << e.refId.value_or("-") << " at=" << e.occurredAt
        << " thumb=" << e.thumbPath << " host=" << e.linkHost << " target=" << e.target
        << " automation=" << e.automation << " since=" << (e.sinceCause ? std::to_string(*e.sinceCause) : "-")
        << " actorName=" << e.actorName << " avatar=" << e.actorAvatar << " role=" << e.actorRole
        << " stage=" << e.stageKey << " author=" << e.authorName << " provider=" << e.providerName << "}";
}

namespace test {
namespace {

constexpr double kTimelineBase = 1'700'000'000;

class TimelineQueryTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        exec(R"(
INSERT INTO team(id, name, email, avatar_path, updated_at) VALUES
  ('m1','Mia','mia@x.io','/a/mia.png',1), ('m2','Cal','cal@x.io','/a/cal.png',1),
  ('m3','Dee','SHARED@x.io',NULL,1), ('m4','Eve','shared@x.io',NULL,1);
INSERT INTO threads(id, person_id, channel, updated_at) VALUES ('t1','p1','ig',1), ('t9','p9','ig',1);
INSERT INTO automations(id, name, trigger_kind, created_at, updated_at) VALUES ('a1','Welcome','dm',1,1);
INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at, send_state, hidden_at, automation_id) VALUES
  ('msg1','t1','out','text','here',1700000080,1,'sent',NULL,'a1'),
  ('msg2','t1','out','text','hidden',1700000085,1,'sent',1,NULL),
  ('msg3','t1','out','text','video',1700000090,1,NULL,NULL,NULL),
  ('msg4','t1','out','text','failed',1700000095,1,'failed',NULL,NULL),
  ('msg5','t9','out','text','other lead',1700000096,1,'sent',NULL,NULL);
INSERT INTO links(id, label, target_url, placement, og_image_path, created_at, updated_at) VALUES
  ('l1','Price sheet','https://www.example.com/p','dm','/img/l1.png',1,1),
  ('l2','Intro','https://youtu.be/dQw4w9WgXcQ','dm','/img/l2.png',1,1),
  ('l3','Talk','https://example.org/talk','youtube','',1,1);
INSERT INTO yt_videos(id, channel_id, title, thumb_path, published_at, updated_at) VALUES
  ('dQw4w9WgXcQ','c1','Intro video','/t/v.png',1,1);
INSERT INTO link_sends(id, link_id, person_id, slug, message_id, sent_by, sent_at) VALUES
  ('ls1','l1','p1','s1','msg1','m1',1),
  ('ls2','l1','p1','s2',NULL,'m1',1),
  ('ls3','l1','p1','s3','msg2','m1',1),
  ('ls4','l2','p1','s4','msg3','',1),
  ('ls5','l1','p1','s5','msg4','m1',1),
  ('ls6','l1','p1','s6','msg5','m1',1),
  ('ls7','l3','p1','s7','msg1','',1);
INSERT INTO link_clicks(id, link_id, link_send_id, person_id, at) VALUES
  ('c1','l1','ls1','p1',1700000200), ('c2','l1','gone','p1',1700000210), ('c3','l1','ls1','p1',1700000070);
INSERT INTO tags(id, label, updated_at, hidden) VALUES ('vip','VIP',1,0), ('hid','Hidden',1,1), ('old','Old',1,0);
INSERT INTO person_tags(person_id, tag_id, added_by, at, by) VALUES
  ('p1','vip',NULL,1700000080,'ai'), ('p1','hid',NULL,1700000081,'human'),
  ('p1','old','automation',0,''), ('p1','ghost','automation',1700000100,'');
INSERT INTO automation_runs(id, automation_id, person_id, state, started_at, updated_at) VALUES
  ('r1','a1','p1','done',1700000060,1), ('r2','a1','p1','skipped',1700000065,1), ('r3','a1','p1','done',1700000070,1),
  ('r4','a1','p1','done',0,1);
INSERT INTO payments(id, person_id, provider, occurred_at, created_at, updated_at, verified) VALUES
  ('pay1','p1','stripe',1,1,1,NULL), ('pay2','p1','',1,1,1,'yes'), ('pay3','p1','big bank',1,1,1,'yes');
INSERT INTO events(id, person_id, kind, title, detail, actor_id, actor_kind, ref_table, ref_id, occurred_at, updated_at) VALUES
  ('e1','p1','stage','qualified','ignored','MIA@X.IO','human',NULL,NULL,1700000010,1),
  ('e2','p1','assign','Closer: Cal',NULL,'m1','human','team','m2',1700000020,1),
  ('e3','p1','stage','won',NULL,NULL,NULL,NULL,NULL,1700000030,1),
  ('e4','p1','payment','Paid $100',NULL,'stripe','provider','payments','pay1',1700000040,1),
  ('e5','p1','note','A note','body','shared@x.io','human','','',1700000050,1),
  ('e6','p1','automation','Welcome ran',NULL,NULL,'automation','automation_runs','r1',1700000060,1),
  ('e7','p1','payment','Paid $5',NULL,NULL,NULL,'payments','pay2',1700000110,1),
  ('e8','p1','payment','Paid $9',NULL,NULL,NULL,'payments','pay3',1700000111,1),
  ('e9','p1','payment','Gone',NULL,NULL,NULL,'payments','nope',1700000112,1),
  ('e10','p1','call_booked','Call booked',NULL,'Calendly','provider','calls','k1',1700000120,1),
  ('e11','p1','call','m2: intro call','30 min',NULL,NULL,NULL,NULL,1700000130,1),
  ('e12','p1','assign','Closer',NULL,NULL,NULL,NULL,NULL,1700000140,1),
  ('e13','p1','stage','no_show',NULL,NULL,NULL,NULL,NULL,1700000150,1),
  ('e14','p1','stage','mystery',NULL,NULL,NULL,NULL,NULL,1700000160,1);
)");
    }

    TimelineEvent line(std::string id, std::string kind, std::string title, double at) {
        TimelineEvent e;
        e.id = std::move(id);
        e.kind = std::move(kind);
        e.title = std::move(title);
        e.occurredAt = at;
        e.stamp = format_.clock(at);
        e.dayKey = format_.dayStart(at);
        e.dayLabel = format_.day(at);
        return e;
    }

    // A line of the price-sheet link (l1), sent by the welcome automation.
    TimelineEvent priceSheet(std::string id, std::string kind, std::string title, double at, bool fromWelcome = true) {
        auto e = line(std::move(id), std::move(kind), std::move(title), at);
        e.detail = "Price sheet";
        e.refTable = "links";
        e.refId = "l1";
        e.thumbPath = "/img/l1.png";
        e.linkHost = "example.com";
        e.target = "https://www.example.com/p";
        if (fromWelcome) e.automation = "Welcome";
        return e;
    }

    std::vector<TimelineEvent> expected(bool verified) {
        std::vector<TimelineEvent> out;
        auto e1 = line("e1", "stage", "Qualified", kTimelineBase + 10);
        e1.detail = TavikSchema::stageCaption("qualified");
        e1.actorId = "MIA@X.IO";
        e1.actorKind = "human";
        e1.stageKey = "qualified";
        e1.authorName = "Mia";
        out.push_back(e1);
        auto e2 = line("e2", "assign", "Closer assigned", kTimelineBase + 20);
        e2.actorId = "m1";
        e2.actorKind = "human";
        e2.refTable = "team";
        e2.refId = "m2";
        e2.actorName = "Cal";
        e2.actorAvatar = "/a/cal.png";
        e2.actorRole = "Closer";
        e2.authorName = "Mia";
        out.push_back(e2);
        auto e3 = line("e3", "stage", "Won", kTimelineBase + 30);
        e3.detail = TavikSchema::stageCaption("won");
        e3.stageKey = "won";
        e3.actorName = "Cal";
        e3.actorAvatar = "/a/cal.png";
        e3.actorRole = "Closer";
        out.push_back(e3);
        if (verified) {
            auto e4 = line("e4", "payment", "Paid $100", kTimelineBase + 40);
            e4.actorId = "stripe";
            e4.actorKind = "provider";
            e4.refTable = "payments";
            e4.refId = "pay1";
            e4.providerName = "Stripe";
            out.push_back(e4);
        }
        auto e5 = line("e5", "note", "A note", kTimelineBase + 50);
        e5.detail = "body";
        e5.actorId = "shared@x.io";
        e5.actorKind = "human";
        out.push_back(e5);
        auto e6 = line("e6", "automation", "Welcome ran", kTimelineBase + 60);
        e6.actorKind = "automation";
        e6.refTable = "automation_runs";
        e6.refId = "r1";
        out.push_back(e6);
        auto r3 = line("run_r3", "automation", "Automation started", kTimelineBase + 70);
        r3.detail = "Welcome";
        r3.actorKind = "automation";
        r3.refTable = "automation_runs";
        r3.refId = "r3";
        out.push_back(r3);
        // A click earlier than its send.
        auto c3 = priceSheet("lclick_c3", "link_click", "Link clicked", kTimelineBase + 70);
        out.insert(out.end() - 1, c3);  // "lclick_" sorts before "run_"
        auto ls1 = priceSheet("lsend_ls1", "link_sent", "Link sent", kTimelineBase + 80);
        ls1.actorId = "m1";
        ls1.actorKind = "human";
        ls1.authorName = "Mia";
        out.push_back(ls1);
        auto ls7 = line("lsend_ls7", "video_sent", "Video sent", kTimelineBase + 80);
        ls7.detail = "Talk";
        ls7.refTable = "links";
        ls7.refId = "l3";
        ls7.target = "https://example.org/talk";
        ls7.automation = "Welcome";
        out.push_back(ls7);
        auto vip = line("ptag_vip", "ai", "VIP", kTimelineBase + 80);
        vip.detail = "Tavik tagged this";
        vip.actorKind = "ai";
        vip.refTable = "tags";
        vip.refId = "vip";
        out.push_back(vip);
        auto ls4 = line("lsend_ls4", "video_sent", "Video sent", kTimelineBase + 90);
        ls4.detail = "Intro video";
        ls4.refTable = "links";
        ls4.refId = "l2";
        ls4.thumbPath = "/t/v.png";
        ls4.target = "https://youtu.be/dQw4w9WgXcQ";
        out.push_back(ls4);
        auto ghost = line("ptag_ghost", "tag", "ghost", kTimelineBase + 100);
        ghost.detail = "Added by an automation";
        ghost.actorKind = "automation";
        ghost.refTable = "tags";
        ghost.refId = "ghost";
        out.push_back(ghost);
        auto e7 = line("e7", "payment", "Paid $5", kTimelineBase + 110);
        e7.refTable = "payments";
        e7.refId = "pay2";
        e7.providerName = "Unknown";
        out.push_back(e7);
        auto e8 = line("e8", "payment", "Paid $9", kTimelineBase + 111);
        e8.refTable = "payments";
        e8.refId = "pay3";
        e8.providerName = "Big Bank";
        out.push_back(e8);
        auto e10 = line("e10", "call_booked", "Call booked", kTimelineBase + 120);
        e10.actorId = "Calendly";
        e10.actorKind = "provider";
        e10.refTable = "calls";
        e10.refId = "k1";
        e10.providerName = "Calendly";
        out.push_back(e10);
        auto e11 = line("e11", "call", "m2: intro call", kTimelineBase + 130);
        e11.detail = "30 min";
        e11.actorName = "Cal";
        out.push_back(e11);
        out.push_back(line("e12", "assign", "Closer", kTimelineBase + 140));
        auto e13 = line("e13", "stage", "No show", kTimelineBase + 150);
        e13.detail = TavikSchema::stageCaption("no_show");
        e13.stageKey = "no_show";
        out.push_back(e13);
        auto e14 = line("e14", "stage", "mystery", kTimelineBase + 160);
        e14.stageKey = "mystery";
        out.push_back(e14);
        auto c1 = priceSheet("lclick_c1", "link_click", "Link clicked", kTimelineBase + 200);
        c1.sinceCause = 120;
        out.push_back(c1);
        // A click whose send is missing.
        out.push_back(priceSheet("lclick_c2", "link_click", "Link clicked", kTimelineBase + 210, false));
        return out;
    }

    ManualClock formatClock_{kTimelineBase + 3600};
    TimeFormat format_{"UTC", "en_US", formatClock_};
};

TEST_F(TimelineQueryTest, MergesEverySourceInStoryOrder) {
    EXPECT_EQ(TimelineQuery::load(*db_, "p1", format_), expected(false));
    // A payment line appears once its payment is verified.
    exec("UPDATE payments SET verified = 'ch_1' WHERE id = 'pay1'");
    EXPECT_EQ(TimelineQuery::load(*db_, "p1", format_), expected(true));
    EXPECT_TRUE(TimelineQuery::load(*db_, "", format_).empty());
    EXPECT_TRUE(TimelineQuery::load(*db_, "nobody", format_).empty());
}

TEST_F(TimelineQueryTest, FirstContactCountsOnlyRecordedMessages) {
    exec("INSERT INTO threads(id, person_id, channel, updated_at) VALUES ('t2','p2','ig',1)");
    EXPECT_EQ(TimelineQuery::firstContact(*db_, "p2"), std::nullopt);
    exec(
        R"(INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at, send_state, hidden_at) VALUES
  ('x1','t2','system','system','joined',5,1,NULL,NULL),
  ('x2','t2','out','text','unsent',6,1,'pending',NULL),
  ('x3','t2','in','text','hidden',7,1,NULL,3))");
    EXPECT_EQ(TimelineQuery::firstContact(*db_, "p2"), std::nullopt);
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES "
        "('x4','t2','in','text','hi',9,1), ('x0','t2','out','text','hello',9,1)");
    EXPECT_EQ(TimelineQuery::firstContact(*db_, "p2"), TimelineQuery::kTeamFirst);  // same time: by id
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES "
        "('x5','t2','in','text','first',8,1)");
    EXPECT_EQ(TimelineQuery::firstContact(*db_, "p2"), TimelineQuery::kLeadFirst);
}

TEST(TimelineLinkHelpers, YouTubeIds) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://www.youtube.com/watch?v=dQw4w9WgXcQ&t=3", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?list=x&v=dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/watch?v=abcdefg", std::nullopt},
        {"https://www.youtube.com/watch?v=abcdefgh", "abcdefgh"},
        {"https://youtu.be/dQw4w9WgXcQ/", "dQw4w9WgXcQ"},
        {"https://youtu.be/abc", std::nullopt},
        {"https://www.youtube.com/shorts/dQw4w9WgXcQ/", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/embed/dQw4w9WgXcQ?start=4", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/live//dQw4w9WgXcQ", "dQw4w9WgXcQ"},
        {"https://www.youtube.com/channel/dQw4w9WgXcQ", std::nullopt},
        {"https://vimeo.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"www.youtube.com/watch?v=dQw4w9WgXcQ", std::nullopt},
        {"not a url", std::nullopt},
    };
    for (const auto& [address, id] : cases) EXPECT_EQ(TimelineQuery::youTubeID(address), id) << address;
}

TEST(TimelineLinkHelpers, Hosts) {
    const std::pair<const char*, const char*> cases[] = {
        {"https://www.example.com/a", "example.com"},
        {"https://WWW.example.com/a", "WWW.example.com"},
        {"http://shop.example.com:8080/x?y", "shop.example.com"},
        {"www.example.com/a", ""},
        {"", ""},
        {"mailto:ann@example.com", ""},
    };
    for (const auto& [address, host] : cases) EXPECT_EQ(TimelineQuery::host(address), host) << address;
}

}  // namespace
}  // namespace test
}  // namespace tavik
