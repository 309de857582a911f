#include "core/leads/stage_move.h"

#include "leads_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

using By = StageMove::By;

class StageMoveTest : public LeadsTest {
protected:
    std::string everything() { return probe().dump({"people", "events", "corrections"}); }
    void assistantSaid(const std::string& person, const std::string& reason) {
        exec("INSERT INTO events(id, person_id, kind, title, detail, actor_kind, occurred_at, updated_at) VALUES('ai_" +
             person + "','" + person + "','stage','in_contact','" + reason + "','ai',5,5)");
    }
};

TEST_F(StageMoveTest, RefusalsWriteNothing) {
    lead("p1", "Ann", "ann", 0, 0, "in_contact");
    lead("p_private", "Bo", "bo", 1, 0);
    signInAs("setter");
    const std::string before = everything();
    struct Case {
        const char* what;
        std::string person, to;
        By by;
    };
    for (const auto& c :
         std::vector<Case>{{"the assistant", "p1", "qualified", By::ai},
                           {"no person", "", "qualified", By::human},
                           {"no stage", "p1", "", By::human},
                           {"unknown key", "p1", "hot", By::human},
                           {"a label", "p1", "Qualified", By::human},
                           {"a setter on a private lead", "p_private", "qualified", By::human},
                           {"an automation on a private lead", "p_private", "qualified", By::automation},
                           {"the current stage", "p1", "in_contact", By::human},
                           {"a person without a row", "ghost", "qualified", By::human}}) {
        EXPECT_FALSE(StageMove::set(c.person, c.to, c.by, "why", std::nullopt, env())) << c.what;
    }
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 0);

    writable_ = false;
    EXPECT_FALSE(StageMove::set("p1", "qualified", By::human, "why", std::nullopt, env()));
    EXPECT_EQ(everything(), before);

    // Even as the owner, an automation leaves a private lead alone; the
    // owner's own hand moves it.
    writable_ = true;
    signInAs("owner");
    EXPECT_FALSE(StageMove::set("p_private", "qualified", By::automation, "why", std::nullopt, env()));
    EXPECT_TRUE(StageMove::set("p_private", "qualified", By::human, "Changed by hand", std::nullopt, env()));
    EXPECT_EQ(StageMove::current("p_private", env()), "qualified");
}

TEST_F(StageMoveTest, AHandMoveOverTheAssistantsReasonIsOneWriteAndThenACorrection) {
    lead("p1", "Ann", "ann", 0, 0, "in_contact");
    assistantSaid("p1", "Asked about the schedule");
    ASSERT_TRUE(StageMove::set("p1", "lost", By::human, "Changed by hand", std::nullopt, env()));

    EXPECT_EQ(text("SELECT stage || '|' || stage_since || '|' || updated_at FROM people WHERE id = 'p1'"),
              "lost|1700000000.25|1700000000.25");
    EXPECT_EQ(text("SELECT title || '|' || detail || '|' || actor_id || '|' || actor_kind || '|' || "
                   "IFNULL(ref_table, '-') FROM events WHERE id = 'stage_p1_1700000000'"),
              "lost|Changed by hand|m1|human|-");
    EXPECT_EQ(text("SELECT subject || '|' || ref_id || '|' || verdict || '|' || said || '|' || corrected || '|' || "
                   "why || '|' || by FROM corrections"),
              "stage|lost|wrong|In contact \u2014 Asked about the schedule|Lost|Changed by hand|m1");
    // The move's change rows come first, then the correction's.
    std::string log;
    db_->read([&](sqlite3* h) {
        Statement st(h, "SELECT tbl || ':' || key FROM changes ORDER BY seq");
        while (st.step() == SQLITE_ROW) log += st.text(0) + " ";
    });
    EXPECT_EQ(log.substr(0, log.find(" corrections:")), "people:person/p1 events:stage_p1_1700000000");

    // The same reason is held against every later hand move; an automation's
    // move is never a correction and is written as "tavik".
    clock_.advance(0.5);  // the same whole second: the event is replaced
    ASSERT_TRUE(
        StageMove::set("p1", "call_booked", By::automation, "A call was booked", StageMove::Ref{"calls", "c1"}, env()));
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 1);
    EXPECT_EQ(text("SELECT title || '|' || actor_id || '|' || actor_kind || '|' || ref_table || '|' || ref_id "
                   "FROM events WHERE id = 'stage_p1_1700000000'"),
              "call_booked|tavik|automation|calls|c1");
    clock_.advance(1);
    ASSERT_TRUE(StageMove::set("p1", "won", By::human, "Changed by hand", std::nullopt, env()));
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 2);
    EXPECT_EQ(StageMove::lastReason("p1", env()), "Asked about the schedule");
}

TEST_F(StageMoveTest, AnEmptyAssistantReasonIsNoCorrection) {
    lead("p1", "Ann", "ann", 0, 0, "in_contact");
    assistantSaid("p1", "");
    EXPECT_EQ(StageMove::lastReason("p1", env()), std::nullopt);
    ASSERT_TRUE(StageMove::set("p1", "qualified", By::human, "Changed by hand", std::nullopt, env()));
    EXPECT_EQ(rows("SELECT 1 FROM corrections"), 0);
}

}  // namespace
}  // namespace tavik::test
