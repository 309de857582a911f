#include "core/leads/timeline_tidy.h"

#include "core/util/serial_queue.h"
#include "leads_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

constexpr double kT = 1'600'000'000;

std::string tidyAt(double offset) { return std::to_string(kT + offset); }

class TimelineTidyTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        // a: first seen unknown, first recorded 30 s after the first message.
        // b: first recorded 61 s after it.
        // c: first recorded late, another stage 100 s before the first message.
        // d: first message 30 s, e: 90 s before first seen.
        // f: a first-recorded event and a repeat at the same moment, repeats,
        //    the assistant's backward move and a person's.
        // g: assignments P1, Q1, P1 and A, B, A.
        // x: deleted, never touched.
        exec(
            "INSERT INTO people(id, display_name, first_seen_at, deleted, updated_at) VALUES"
            "('a','A',NULL,0,1),('b','B'," +
            tidyAt(0) + ",0,1),('c','C'," + tidyAt(500) +
            ",0,1),"
            "('d','D'," +
            tidyAt(0) + ",0,1),('e','E'," + tidyAt(0) +
            ",0,1),('f','F',0,0,1),('g','G',0,0,1),"
            "('x','X',NULL,1,1);"
            "INSERT INTO threads(id, person_id, channel, updated_at) VALUES"
            "('ta','a','instagram',1),('tb','b','instagram',1),('tc','c','instagram',1),"
            "('td','d','instagram',1),('te','e','instagram',1),('tx','x','instagram',1);"
            "INSERT INTO messages(id, thread_id, direction, kind, sent_at, updated_at) VALUES"
            "('ma','ta','in','text'," +
            tidyAt(0) + ",1),('mb','tb','in','text'," + tidyAt(0) +
            ",1),"
            "('mc','tc','in','text'," +
            tidyAt(0) + ",1),('md','td','in','text'," + tidyAt(-30) +
            ",1),"
            "('me','te','in','text'," +
            tidyAt(-90) + ",1),('mx','tx','in','text'," + tidyAt(0) +
            ",1);"
            "INSERT INTO events(id, person_id, kind, title, actor_kind, occurred_at, updated_at) VALUES"
            "('e_a_first','a','stage','new_lead','system'," +
            tidyAt(30) +
            ",1),"
            "('e_b_first','b','stage','new_lead','system'," +
            tidyAt(61) +
            ",1),"
            "('e_c_first','c','stage','new_lead','system'," +
            tidyAt(500) +
            ",1),"
            "('c1','c','stage','qualified','human'," +
            tidyAt(-100) +
            ",1),"
            "('e_f_first','f','stage','new_lead','system'," +
            tidyAt(1) +
            ",1),"
            "('a_f','f','stage','new_lead','human'," +
            tidyAt(1) +
            ",1),"
            "('f1','f','stage','qualified','human'," +
            tidyAt(2) +
            ",1),"
            "('f2','f','stage','qualified','human'," +
            tidyAt(3) +
            ",1),"
            "('f3','f','stage','qualified','human'," +
            tidyAt(4) +
            ",1),"
            "('f4','f','stage','in_contact','ai'," +
            tidyAt(5) +
            ",1),"
            "('f5','f','stage','call_booked','ai'," +
            tidyAt(6) +
            ",1),"
            "('f6','f','stage','in_contact','human'," +
            tidyAt(7) +
            ",1),"
            "('f7','f','stage','lost','ai'," +
            tidyAt(8) +
            ",1),"
            "('g1','g','assign','Setter: Mia','human'," +
            tidyAt(1) +
            ",1),"
            "('g2','g','assign','Closer: Cal','human'," +
            tidyAt(2) +
            ",1),"
            "('g3','g','assign','Setter: Mia','human'," +
            tidyAt(3) +
            ",1),"
            "('g4','g','assign','Owner: Ann','human'," +
            tidyAt(4) +
            ",1),"
            "('g5','g','assign','Owner: Bo','human'," +
            tidyAt(5) +
            ",1),"
            "('g6','g','assign','Owner: Ann','human'," +
            tidyAt(6) +
            ",1),"
            "('e_x_first','x','stage','new_lead','system'," +
            tidyAt(900) +
            ",1);"
            "DELETE FROM changes");
    }

    std::optional<std::string> summary() { return db_->metaValue(TimelineTidy::kDoneKey); }
    std::string when(const std::string& event) {
        return text("SELECT occurred_at - " + tidyAt(0) + " FROM events WHERE id = '" + event + "'").value_or("gone");
    }
    std::string firstSeen(const std::string& person) {
        return text("SELECT first_seen_at - " + tidyAt(0) + " FROM people WHERE id = '" + person + "'")
            .value_or("null");
    }
    std::string remaining(const std::string& person) {
        std::string ids;
        db_->read([&](sqlite3* h) {
            Statement st(h, "SELECT id FROM events WHERE person_id = '" + person + "' ORDER BY occurred_at, id");
            while (st.step() == SQLITE_ROW) ids += st.text(0) + " ";
        });
        return ids;
    }
};

TEST_F(TimelineTidyTest, RedatesFirstRecordsRepairsFirstSeenAndDropsRepeatsOnce) {
    TimelineTidy::runOnce(env());

    EXPECT_EQ(summary(), "removed 5 \u00B7 redated 2 \u00B7 first seen 3");
    EXPECT_EQ(when("e_a_first"), "30.0");    // within a minute of its target
    EXPECT_EQ(when("e_b_first"), "0.0");     // 61 s away: moved to the first message
    EXPECT_EQ(when("e_c_first"), "-101.0");  // before the earlier stage event
    EXPECT_EQ(when("e_f_first"), "1.0");
    EXPECT_EQ(when("e_x_first"), "900.0");
    EXPECT_EQ(firstSeen("a"), "0.0");
    EXPECT_EQ(firstSeen("b"), "0.0");
    EXPECT_EQ(firstSeen("c"), "0.0");
    EXPECT_EQ(firstSeen("d"), "0.0");
    EXPECT_EQ(firstSeen("e"), "-90.0");
    EXPECT_EQ(firstSeen("x"), "null");
    // The person's step back stays, the assistant's goes, and the next move
    // is measured against the stage before it; off the ladder is no step back.
    EXPECT_EQ(remaining("f"), "e_f_first f1 f5 f6 f7 ");
    EXPECT_EQ(remaining("g"), "g1 g2 g4 g5 g6 ");
    EXPECT_EQ(rows("SELECT 1 FROM events WHERE updated_at = 1 AND id IN ('e_b_first','e_c_first')"), 0);

    // One logged write per change.
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 10);
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'events' AND op = 'delete'"), 5);

    // Done means done, and doing it again would change nothing.
    exec("DELETE FROM changes");
    exec(
        "INSERT INTO events(id, person_id, kind, title, occurred_at, updated_at) "
        "VALUES('f8','f','stage','lost'," +
        tidyAt(9) + ",1)");
    TimelineTidy::runOnce(env());
    EXPECT_EQ(rows("SELECT 1 FROM events WHERE id = 'f8'"), 1);
    exec("DELETE FROM events WHERE id = 'f8'");
    exec("DELETE FROM meta WHERE key = 'timeline.tidied.0926'");
    TimelineTidy::runOnce(env());
    EXPECT_EQ(summary(), "removed 0 \u00B7 redated 0 \u00B7 first seen 0");
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 0);
}

TEST_F(TimelineTidyTest, WithWritesRefusedNothingChangesAndTheRepairWaitsForALaterLaunch) {
    writable_ = false;
    TimelineTidy::runOnce(env());
    EXPECT_FALSE(summary());
    EXPECT_EQ(remaining("f"), "a_f e_f_first f1 f2 f3 f4 f5 f6 f7 ");
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 0);

    writable_ = true;
    TimelineTidy::runOnce(env());
    EXPECT_EQ(summary(), "removed 5 \u00B7 redated 2 \u00B7 first seen 3");
}

TEST_F(TimelineTidyTest, RunsTwentySecondsAfterLaunchOnItsQueue) {
    SerialQueue queue("tidy", clock_);
    TimelineTidy::runAfterLaunch(queue, env());
    clock_.advance(19);
    queue.sync([] {});
    EXPECT_FALSE(summary());
    clock_.advance(1);
    queue.sync([] {});
    EXPECT_TRUE(summary());
}

}  // namespace
}  // namespace tavik::test
