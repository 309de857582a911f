// The automation rows: what the readers make of stored columns, the writes
// and their refusals, and deleting an automation with everything it owns.
#include "automation_store_fixture.h"

#include "core/health/health_log.h"
#include "core/team/actor.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <regex>

namespace tavik::test {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;
using AutomationRowsTest = AutomationStoreFixture;

TEST_F(AutomationRowsTest, ReadersForgiveOddColumns) {
    struct Case {
        std::string id;
        std::string triggerSql;
        std::string armed;
        AutomationMap trigger;
        bool isArmed;
    };
    const std::vector<Case> cases = {
        {"auto_null", "NULL", "1", {}, true},
        {"auto_empty", "''", "0", {}, false},
        {"auto_array", "'[]'", "2", {}, false},
        {"auto_junk", "'not json'", "0", {}, false},
        {"auto_ok", R"('{"keyword":"GUIDE","n":3}')", "1", {{"keyword", "GUIDE"}, {"n", "3"}}, true},
    };
    double at = 100;
    for (const auto& c : cases) {
        sql("INSERT INTO automations(id, name, trigger_kind, trigger_json, armed, created_at, updated_at) VALUES('" +
            c.id + "', 'N', 'dm_keyword', " + c.triggerSql + ", " + c.armed + ", " + std::to_string(at++) + ", 1)");
    }
    const auto list = store.all(false);
    ASSERT_EQ(list.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[cases.size() - 1 - i];  // newest first
        SCOPED_TRACE(c.id);
        EXPECT_EQ(list[i].id, c.id);
        EXPECT_EQ(list[i].trigger, c.trigger);
        EXPECT_EQ(list[i].armed, c.isArmed);
        EXPECT_EQ(list[i].canvasId, "");
    }

    sql("INSERT INTO automation_nodes(id, automation_id, kind, config_json, position, created_at, updated_at) VALUES"
        "('n1', 'auto_ok', 'delay', '{\"minutes\": 5}', 1, 1, 1),"
        "('n2', 'auto_null', 'message', NULL, 0, 1, 1),"
        "('n3', 'auto_ok', 'message', 'oops', 0, 1, 1),"
        "('n4', 'auto_null', 'tag', '{}', 2, 1, 1)");
    const auto one = store.nodes(std::string("auto_ok"));
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[0].id, "n3");
    EXPECT_TRUE(one[0].config.empty());
    EXPECT_EQ(one[1].config, (AutomationMap{{"minutes", "5"}}));
    EXPECT_EQ(one[1].nextId, "");

    std::vector<std::int64_t> positions;
    for (const auto& n : store.nodes(std::nullopt)) positions.push_back(n.position);
    EXPECT_THAT(positions, ElementsAre(0, 0, 1, 2));
    EXPECT_EQ(store.nodes(std::nullopt).back().automationId, "auto_null");
}

TEST_F(AutomationRowsTest, CreateTrimsNamesAndMakesFreshIds) {
    EXPECT_EQ(store.create(" \n\t ", "dm_keyword", {}), std::nullopt);
    EXPECT_EQ(one("SELECT COUNT(*) FROM automations"), "0");
    EXPECT_EQ(pushes, 0);

    const auto first = store.create("  Guide DM \n", "dm_keyword", {{"keyword", "GUIDE"}});
    clock.advance(5);
    const auto second = store.create("Guide DM", "comment", {});
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    const std::regex shape("auto_[0-9a-f]{8}-[0-9a-f]{3}");
    EXPECT_TRUE(std::regex_match(*first, shape)) << *first;
    EXPECT_EQ(pushes, 2);

    const auto list = store.all(false);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].id, *second);
    EXPECT_EQ(list[1].name, "Guide DM");
    EXPECT_EQ(list[1].trigger, (AutomationMap{{"keyword", "GUIDE"}}));
    EXPECT_EQ(list[1].createdAt, clock.now() - 5);
    EXPECT_FALSE(list[1].armed || list[1].archived);
    EXPECT_EQ(one("SELECT created_by || '|' || auto_send FROM automations WHERE id = '" + *first + "'"),
              Actor::me() + "|0");
    EXPECT_EQ(one("SELECT key || ' ' || op FROM changes WHERE tbl = 'automations' ORDER BY seq LIMIT 1"),
              *first + " insert");
}

TEST_F(AutomationRowsTest, UpdatesWriteWhatTheySayAndRefuseWhatIsNotReady) {
    const auto id = *store.create("Flow", "dm_keyword", {{"keyword", "A"}, {"once", "1"}});
    clock.advance(10);
    EXPECT_FALSE(store.rename(id, "  \n"));
    EXPECT_TRUE(store.rename(id, " Renamed "));
    EXPECT_TRUE(store.setTrigger(id, "comment", {{"post", "p1"}}));
    EXPECT_TRUE(store.setCanvasId(id, "board_1"));
    auto rule = store.all(true)[0];
    EXPECT_EQ(rule.name, "Renamed");
    EXPECT_EQ(rule.triggerKind, "comment");
    EXPECT_EQ(rule.trigger, (AutomationMap{{"post", "p1"}}));
    EXPECT_EQ(rule.canvasId, "board_1");
    EXPECT_EQ(rule.updatedAt, clock.now());

    // Arming refuses an automation that cannot go live, and leaves it off.
    const auto archived = *store.create("Old", "dm_keyword", {});
    ASSERT_TRUE(store.addNode(archived, "message", {}));
    ASSERT_TRUE(store.archive(archived, true));
    struct Refusal {
        std::string name;
        std::string id;
    };
    for (const auto& r : std::vector<Refusal>{{"no steps", id}, {"archived", archived}, {"unknown", "auto_nobody"}}) {
        SCOPED_TRACE(r.name);
        const int before = pushes;
        const auto seq = lastSeq();
        EXPECT_FALSE(store.setArmed(r.id, true));
        EXPECT_EQ(pushes, before);
        EXPECT_TRUE(changesAfter(seq).empty());
    }
    EXPECT_EQ(one("SELECT SUM(armed) FROM automations"), "0");

    ASSERT_TRUE(store.addNode(id, "message", {{"text", "Hi"}}));
    EXPECT_TRUE(store.setArmed(id, true));
    EXPECT_TRUE(store.archive(id, true));  // archiving keeps it armed
    rule = store.all(true)[1];
    EXPECT_TRUE(rule.armed && rule.archived);
    EXPECT_TRUE(store.all(false).empty());
    EXPECT_TRUE(store.setArmed(archived, false));  // disarming always writes

    // An id no automation has still commits (nothing changed, nothing logged).
    const auto seq = lastSeq();
    EXPECT_TRUE(store.rename("auto_nobody", "X"));
    EXPECT_TRUE(changesAfter(seq).empty());
}

TEST_F(AutomationRowsTest, AClosedGateRefusesEveryWriteAndChangesNothing) {
    const auto id = *store.create("Flow", "dm_keyword", {});
    const auto a = *store.addNode(id, "message", {});
    const auto b = *store.addNode(id, "delay", {});
    sql("INSERT INTO automation_runs(id, automation_id, started_at, updated_at) VALUES('run_1', '" + id + "', 1, 1)");
    db.setMetaValue("os.auto.setup." + id, "1");
    const auto before = dump();
    const int pushesBefore = pushes;

    gateOpen = false;
    EXPECT_EQ(store.create("New", "dm_keyword", {}), std::nullopt);
    EXPECT_FALSE(store.rename(id, "Other"));
    EXPECT_FALSE(store.setArmed(id, true));
    EXPECT_FALSE(store.setArmed(id, false));
    EXPECT_FALSE(store.archive(id, true));
    EXPECT_FALSE(store.setTrigger(id, "comment", {}));
    EXPECT_FALSE(store.setCanvasId(id, "b"));
    EXPECT_EQ(store.addNode(id, "tag", {}), std::nullopt);
    EXPECT_FALSE(store.place(a, id, 5, 5));
    EXPECT_FALSE(store.setNext(a, id, ""));
    EXPECT_FALSE(store.setExit(a, id, "noanswer", b));
    EXPECT_FALSE(store.setConfig(a, {{"text", "x"}}));
    EXPECT_FALSE(store.moveToFront(b, id));
    EXPECT_FALSE(store.move(a, id, 1));
    EXPECT_FALSE(store.removeNode(a, id));
    store.markGraph(id);
    EXPECT_FALSE(store.remove(id));
    EXPECT_EQ(pushes, pushesBefore);
    EXPECT_FALSE(store.setKind(a, "tag", false));
    EXPECT_EQ(pushes, pushesBefore + 1);  // a kind change asks for a push whatever happened
    EXPECT_TRUE(removedIds().empty());

    EXPECT_EQ(dump(), before);
}

// An automation of 50 steps with runs and their steps, next to another
// automation and the rows deleting must leave alone.
class AutomationDeleteTest : public AutomationStoreFixture {
protected:
    void SetUp() override {
        AutomationStoreFixture::SetUp();
        id = *store.create("Big", "dm_keyword", {});
        other = *store.create("Other", "dm_keyword", {});
        for (int i = 0; i < 50; ++i) nodeIds.push_back(*store.addNode(id, "message", {{"text", std::to_string(i)}}));
        std::string runs, steps;
        for (int r = 0; r < 5; ++r) {
            const std::string run = "run_" + std::to_string(r);
            runIds.push_back(run);
            runs +=
                std::string(r ? "," : "") + "('" + run + "', '" + id + "', 'p" + std::to_string(r) + "', 'done', 1, 1)";
            for (int s = 0; s < 4; ++s) {
                const std::string step = run + "_s" + std::to_string(s);
                stepIds.push_back(step);
                steps += std::string(steps.empty() ? "" : ",") + "('" + step + "', '" + run + "', '" +
                         nodeIds[static_cast<std::size_t>(s)] + "', 'sent', 1)";
            }
        }
        sql("INSERT INTO automation_runs(id, automation_id, person_id, state, started_at, updated_at) VALUES" + runs +
            ",('run_other', '" + other + "', 'p1', 'running', 1, 1)");
        sql("INSERT INTO automation_steps(id, run_id, node_id, outcome, at) VALUES" + steps +
            ",('step_other', 'run_other', 'node_x', 'sent', 1)");
        sql("INSERT INTO automation_misses(id, text, reason, at) VALUES('miss_1', 'price?', 'no_rule', 1)");
        sql("INSERT INTO automation_outcomes(id, kind, run_id, automation_id, at) VALUES('out_1', 'booked', "
            "'run_0', '" +
            id + "', 1)");
        sql("INSERT INTO person_fields(person_id, field, value, updated_at) VALUES('p1', 'goal', 'fit', 1)");
        db.setMetaValue("os.auto.setup." + id, "1");
    }

    std::string id, other;
    std::vector<std::string> nodeIds, runIds, stepIds;
};

TEST_F(AutomationDeleteTest, RemovesEverythingItOwnsInOneLoggedTransaction) {
    const auto seq = lastSeq();
    const int commitsBefore = commits;
    ASSERT_TRUE(store.remove(id));
    EXPECT_EQ(commits, commitsBefore + 1);

    Rows expected = {{"automations", id, "delete"}};
    for (const auto& n : nodeIds) expected.push_back({"automation_nodes", n, "delete"});
    for (const auto& r : runIds) expected.push_back({"automation_runs", r, "delete"});
    for (const auto& s : stepIds) expected.push_back({"automation_steps", s, "delete"});
    EXPECT_THAT(changesAfter(seq), UnorderedElementsAreArray(expected));

    EXPECT_EQ(one("SELECT COUNT(*) FROM automations"), "1");
    EXPECT_EQ(one("SELECT COUNT(*) FROM automation_nodes"), "0");
    EXPECT_EQ(one("SELECT group_concat(id) FROM automation_runs"), "run_other");
    EXPECT_EQ(one("SELECT group_concat(id) FROM automation_steps"), "step_other");
    EXPECT_EQ(one("SELECT COUNT(*) FROM automation_misses"), "1");
    EXPECT_EQ(one("SELECT automation_id FROM automation_outcomes"), id);
    EXPECT_EQ(one("SELECT COUNT(*) FROM person_fields"), "1");
    EXPECT_EQ(db.metaValue("os.auto.setup." + id), "");
    EXPECT_THAT(removedIds(), ElementsAre(id));
}

TEST_F(AutomationDeleteTest, AFailureHalfwayLeavesEveryRow) {
    sql("CREATE TEMP TRIGGER automation_delete_breaks BEFORE DELETE ON main.automation_runs "
        "WHEN old.id = 'run_3' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const auto before = dump();
    EXPECT_FALSE(store.remove(id));
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(db.metaValue("os.auto.setup." + id), "1");
    EXPECT_TRUE(removedIds().empty());

    sql("DROP TRIGGER automation_delete_breaks");
    EXPECT_FALSE(store.remove(""));
    EXPECT_TRUE(store.remove(id));
}

TEST(AutomationSyncGap, WithoutATimerTheFirstChangeIsNotedOnceAndStaysFlagged) {
    HealthLog::shared().resetForTesting();
    AutomationSync::resetForTesting();
    AutomationSync::configure({});
    AutomationSync::pushSoon();
    AutomationSync::pushSoon();
    EXPECT_TRUE(AutomationSync::dirty());
    const auto entries = HealthLog::shared().entries();
    const auto notes = std::count_if(entries.begin(), entries.end(), [](const HealthLog::Entry& e) {
        return e.subsystem == "automations" && e.message == AutomationSync::kNoTimerNote;
    });
    EXPECT_EQ(notes, 1);
    EXPECT_THAT(HealthLog::shared().degraded(), ElementsAre("automations"));
    MainThread::drain();
    AutomationSync::resetForTesting();
    HealthLog::shared().resetForTesting();
}

}  // namespace
}  // namespace tavik::test
