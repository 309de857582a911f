#include "core/leads/lead_attribution.h"

#include "leads_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

class LeadAttributionTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        // s1: first inbound a story reply, scoped id u1.  s2: the same without
        // a scoped id.  s3 came from a comment, s4 has no source at all, s5's
        // story reply was not its first inbound message.
        exec(R"(
INSERT INTO people(id, display_name, source, updated_at) VALUES
  ('s1','One','dm',1), ('s2','Two','',1), ('s3','Three','comment',1), ('s4','Four',NULL,1), ('s5','Five','dm',1);
INSERT INTO identities(id, person_id, kind, value, source, updated_at) VALUES
  ('i1','s1','igsid','u1','ig',1), ('i3','s3','igsid','u3','ig',1), ('i5','s5','igsid','u5','ig',1);
INSERT INTO threads(id, person_id, channel, updated_at) VALUES
  ('t1','s1','instagram',1), ('t2','s2','instagram',1), ('t3','s3','instagram',1), ('t4','s4','instagram',1),
  ('t5','s5','instagram',1);
INSERT INTO messages(id, thread_id, direction, kind, sent_at, updated_at) VALUES
  ('m0','t1','out','text',5,1), ('m1','t1','in','story_reply',10,1), ('m1b','t1','in','text',20,1),
  ('m2','t2','in','story_reply',10,1), ('m3','t3','in','story_reply',10,1), ('m4','t4','in','story_reply',10,1),
  ('m5','t5','in','text',10,1), ('m5b','t5','in','story_reply',20,1);
INSERT INTO ig_events(ig_id, field, external_id, received_at, payload) VALUES
  ('g','messages','x1',1,'{"sender":{"id":"u1"},"message":{"reply_to":{"story":{"id":"st_old"}}}}'),
  ('g','messages','x2',1,'not json'),
  ('g','messages','x3',1,'[1,2,3]'),
  ('g','messages','x4',1,'{"sender":{"id":"u1"},"message":{"reply_to":{"story":{"id":"st_new"}}}}'),
  ('g','messages','x5',1,'{"sender":{"id":"u1"},"message":{"is_echo":true,"reply_to":{"story":{"id":"st_echo"}}}}'),
  ('g','messages','x6',1,'{"sender":{"id":"u1"},"message":{"reply_to":{"story":{"id":7}}}}'),
  ('g','messages','x7',1,'{"sender":"u1","message":{"reply_to":{"story":{"id":"st_flat"}}}}'),
  ('g','messages','x8',1,'{"message":{"reply_to":{"story":{"id":"st_nobody"}}}}'),
  ('g','comments','x9',1,'{"sender":{"id":"u1"},"message":{"reply_to":{"story":{"id":"st_comment"}}}}'),
  ('g','messages','x10',1,'{"sender":{"id":"u5"},"message":{"reply_to":{"story":{"id":"st_five"}}}}');
DELETE FROM changes;
)");
    }

    std::string source(const std::string& person) {
        return text(
                   "SELECT IFNULL(source,'NULL') || '|' || IFNULL(source_detail,'NULL') || '|' || "
                   "IFNULL(source_media,'NULL') FROM people WHERE id = '" +
                   person + "'")
            .value_or("?");
    }
};

TEST_F(LeadAttributionTest, StoryReplyLeadsGetTheirLatestStoryOnce) {
    LeadAttribution::backfill(env());

    EXPECT_EQ(source("s1"), "story_reply|story|st_new");
    EXPECT_EQ(source("s2"), "story_reply|story|NULL");
    EXPECT_EQ(source("s3"), "comment|NULL|NULL");
    EXPECT_EQ(source("s4"), "NULL|NULL|NULL");
    EXPECT_EQ(source("s5"), "dm|NULL|NULL");
    EXPECT_EQ(text("SELECT id || '|' || kind FROM ig_media"), "st_new|story");
    EXPECT_EQ(rows("SELECT 1 FROM ig_media"), 1);
    EXPECT_EQ(db_->metaValue(LeadAttribution::kDoneKey), "1");
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 3);

    // Once only: a lead that qualifies later is left to the live path.
    exec("UPDATE people SET source = 'dm', source_detail = NULL, source_media = NULL WHERE id = 's2'");
    LeadAttribution::backfill(env());
    EXPECT_EQ(source("s2"), "dm|NULL|NULL");
}

TEST_F(LeadAttributionTest, WithWritesRefusedTheFlagStaysUnsetForALaterLaunch) {
    writable_ = false;
    LeadAttribution::backfill(env());
    EXPECT_FALSE(db_->metaValue(LeadAttribution::kDoneKey));
    EXPECT_EQ(source("s1"), "dm|NULL|NULL");

    writable_ = true;
    LeadAttribution::backfill(env());
    EXPECT_EQ(source("s1"), "story_reply|story|st_new");
    EXPECT_EQ(db_->metaValue(LeadAttribution::kDoneKey), "1");
}

TEST_F(LeadAttributionTest, ANoteKeepsWhatAnEarlierOneKnew) {
    ASSERT_TRUE(LeadAttribution::note("md1", "reel", "Spring offer", "https://ig/p/1", 100.0, env()));
    clock_.advance(5);
    ASSERT_TRUE(LeadAttribution::note("md1", "", "", "", 200.0, env()));
    EXPECT_EQ(text("SELECT kind || '|' || caption || '|' || permalink || '|' || posted_at || '|' || "
                   "(seen_at = updated_at) || '|' || (seen_at - " +
                   std::to_string(clock_.now()) + ") FROM ig_media WHERE id = 'md1'"),
              "reel|Spring offer|https://ig/p/1|200.0|1|0.0");
    ASSERT_TRUE(LeadAttribution::note("md1", "", "", "", std::nullopt, env()));
    EXPECT_EQ(text("SELECT posted_at FROM ig_media WHERE id = 'md1'"), "200.0");

    EXPECT_FALSE(LeadAttribution::note("", "story", "x", "", std::nullopt, env()));
    EXPECT_EQ(rows("SELECT 1 FROM ig_media"), 1);
}

}  // namespace
}  // namespace tavik::test
