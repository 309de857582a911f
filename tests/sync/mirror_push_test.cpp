// The push: what a pass sends for the change log, how passes are scheduled,
// and where the push cursor ends up.
#include "mirror_fixture.h"

#include <condition_variable>
#include <mutex>

namespace tavik::test {
namespace {

class MirrorPushTest : public MirrorTest {
protected:
    // Change-log rows written straight into the log: (table, key, op, actor, fields).
    static std::string logRow(const std::string& tbl, const std::string& key, const std::string& op,
                              const std::string& actor = "native", const std::string& fields = "NULL") {
        return "INSERT INTO changes(tbl,key,op,actor,at,fields) VALUES('" + tbl + "','" + key + "','" + op + "','" +
               actor + "',5," + fields + ");";
    }
    std::vector<json> pushedRows() {
        std::vector<json> out;
        for (const auto& r : gw().requests("/os/push"))
            for (const auto& row : r.json["rows"]) out.push_back(row);
        return out;
    }
};

TEST_F(MirrorPushTest, BurstsCollapseIntoOnePassAndExcludedTablesScheduleNothing) {
    auto& m = machine({.deviceId = "A", .pushDelay = 200ms, .clock = &clock()});
    m.mirror().pushSoon("meta");
    m.mirror().pushSoon("ig_events");
    clock().advance(1);
    m.mirror().settle();
    EXPECT_TRUE(gw().requests("/os/push").empty());

    for (int i = 0; i < 10; ++i) ASSERT_TRUE(m.addPerson("p" + std::to_string(i), "N"));
    clock().advance(0.1);
    m.mirror().settle();
    EXPECT_TRUE(gw().requests("/os/push").empty());  // the delay waits for more commits
    clock().advance(0.15);
    m.mirror().settle();
    EXPECT_EQ(server().log("people").size(), 10u);
    clock().advance(1);
    m.mirror().settle();
    EXPECT_EQ(gw().requests("/os/push").size(), 1u);
    EXPECT_EQ(m.meta("os.mirror.seq"), std::to_string(m.maxSeq()));
}

TEST_F(MirrorPushTest, ABatchMergesEachRowsChangesAndSendsItsCurrentContent) {
    auto& m = machine({.deviceId = "A", .pushDelay = 1h});
    ASSERT_TRUE(m.sql(
        "INSERT INTO people(id, display_name, handle, updated_at) VALUES('p1','Ana','ana',1),('p2','Ben',NULL,1);"
        "CREATE TABLE nokey(a TEXT);" +
        logRow("people", "person/p1", "update", "native", "'[\"display_name\"]'") +
        logRow("people", "person/p2", "update", "native", "'[\"handle\"]'") +
        logRow("people", "person/p1", "update", "native", "'[\"handle\"]'") +
        logRow("people", "person/p2", "update", "native") +
        logRow("people", "person/p1", "update", "native", "'[\"display_name\",\"email\"]'") +
        logRow("people", "person/p3", "insert") + logRow("people", "person/p3", "delete") +
        logRow("people", "person/p4", "insert") +  // its row is gone by now
        logRow("nokey", "x", "insert") + logRow("meta", "k", "update") +
        logRow("people", "person/p1", "remote", "remote") + logRow("people", "person/p2", "remote-delete", "remote") +
        logRow("people", "person/p1", "update", "remote") + logRow("people", "person/p1", "restore", "native")));
    m.mirror().tick();
    auto rows = pushedRows();
    ASSERT_EQ(rows.size(), 3u);
    const auto tag = "@" + m.mirror().deviceTag();
    EXPECT_EQ(rows[0]["key"], "p1");
    EXPECT_EQ(rows[0]["op"], "upsert");
    EXPECT_EQ(rows[0]["actor"], "native" + tag);
    EXPECT_EQ(rows[0]["fields"], json({"display_name", "email", "handle"}));
    EXPECT_EQ(rows[0]["row"]["handle"], "ana");
    EXPECT_EQ(rows[0]["at"], 5);
    EXPECT_EQ(rows[1]["key"], "p2");
    EXPECT_FALSE(rows[1].contains("fields"));
    EXPECT_EQ(rows[2],
              json({{"tbl", "people"}, {"key", "p3"}, {"op", "delete"}, {"actor", "native" + tag}, {"at", 5}}));
    EXPECT_EQ(m.meta("os.mirror.seq"), std::to_string(m.maxSeq()));
}

TEST_F(MirrorPushTest, ARefusedBatchKeepsTheCursorAndGoesAgainNextPass) {
    auto& m = machine({.deviceId = "A", .pushDelay = 1h});
    ASSERT_TRUE(m.addPerson("p1", "Ana"));
    gw().on("/os/push", Reply::json({{"ok", false}, {"error", "busy"}}));
    m.mirror().tick();
    EXPECT_EQ(m.meta("os.mirror.seq"), "");
    server().installRoutes();
    m.mirror().tick();
    ASSERT_EQ(gw().requests("/os/push").size(), 2u);
    EXPECT_EQ(gw().requests("/os/push")[0].json["rows"], gw().requests("/os/push")[1].json["rows"]);
    EXPECT_EQ(m.meta("os.mirror.seq"), std::to_string(m.maxSeq()));
}

TEST_F(MirrorPushTest, SkippedRowsOnlyMoveTheCursorAndAPassSendsAtMostFiveBatches) {
    ManualClock clock;
    auto& m = machine({.deviceId = "A", .pushDelay = 1h, .markSwept = false, .clock = &clock});
    auto ownPushes = [&] {
        size_t n = 0;
        for (const auto& r : gw().requests("/os/push"))
            n += !r.json["rows"].empty() && r.json["rows"][0]["actor"] != "sweep";
        return n;
    };
    // 2,500 changes the pull applied, then one local change.
    ASSERT_TRUE(
        m.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 2500) "
              "INSERT INTO changes(tbl,key,op,actor,at) SELECT 'people', 'r' || i, 'remote', 'remote', 1 FROM n;" +
              logRow("people", "first", "delete")));
    m.mirror().tick();  // a batch of skipped rows sends nothing, then the pass ends with the sweep check
    EXPECT_EQ(ownPushes(), 0u);
    EXPECT_EQ(m.meta("os.mirror.seq"), "2000");
    EXPECT_EQ(gw().requests("/os/reconcile").size(), server().reconciles().size());
    const auto sweepsAfterFirst = server().reconciles().size();
    EXPECT_GT(sweepsAfterFirst, 0u);
    m.mirror().tick();
    EXPECT_EQ(ownPushes(), 1u);
    EXPECT_EQ(m.meta("os.mirror.seq"), "2501");

    // A day later, 10,500 deletes: five full batches end the pass without the sweep.
    clock.advance(2 * 86'400);
    ASSERT_TRUE(
        m.sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 10500) "
              "INSERT INTO changes(tbl,key,op,actor,at) SELECT 'people', 'd' || i, 'delete', 'native', 1 FROM n;"));
    m.mirror().tick();
    EXPECT_EQ(ownPushes(), 6u);
    EXPECT_EQ(m.meta("os.mirror.seq"), "12501");
    EXPECT_EQ(server().reconciles().size(), sweepsAfterFirst);
    m.mirror().tick();
    EXPECT_EQ(ownPushes(), 7u);
    EXPECT_EQ(m.meta("os.mirror.seq"), "13001");
    EXPECT_GT(server().reconciles().size(), sweepsAfterFirst);
    EXPECT_EQ(server().log("people").size(), 10501u);
}

TEST_F(MirrorPushTest, ACommitDuringARunningPassGetsAPassOfItsOwn) {
    // The pass ends with the sweep; the commit lands after the pass has read
    // the log for the last time, while the sweep waits for the server.
    auto& m = machine({.deviceId = "A", .pushDelay = 50ms, .markSwept = false});
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false, held = false;
    gw().on("/os/push", [&](const GatewayRequest& r) {
        const bool sweep = !r.json["rows"].empty() && r.json["rows"][0]["actor"] == "sweep";
        std::unique_lock lock(mutex);
        if (sweep && !held) {
            held = true;
            cv.notify_all();
            cv.wait_for(lock, 5s, [&] { return release; });
        }
        return Reply::json(server().answerPush(r.json));
    });
    ASSERT_TRUE(m.addPerson("p1", "Ana"));
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, 5s, [&] { return held; }));
    }
    ASSERT_TRUE(m.addPerson("p2", "Ben"));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(waitFor([&] {
        for (const auto& c : server().log("people"))
            if (c.key == "p2" && c.actor != "sweep") return true;
        return false;
    }));
}

TEST_F(MirrorPushTest, ClosingEndsThePushOnTheWireAndLaterCommitsScheduleNothing) {
    auto& m = machine({.deviceId = "A", .pushDelay = 50ms, .clock = &clock()});
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false, held = false, answered = false;
    gw().on("/os/push", [&](const GatewayRequest& r) {
        std::unique_lock lock(mutex);
        held = true;
        cv.notify_all();
        cv.wait_for(lock, 30s, [&] { return release; });
        answered = true;
        cv.notify_all();
        return Reply::json(json::object());
    });
    ASSERT_TRUE(m.addPerson("p1", "Ana"));
    clock().advance(1);
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return held; }));
    }
    // The server never answers while the mirror closes: closing does not
    // wait for it.
    const auto began = std::chrono::steady_clock::now();
    m.mirror().close();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 20s);
    {
        // Nobody waits for the abandoned answer but this test, whose locals
        // the server's handler still uses.
        std::unique_lock lock(mutex);
        release = true;
        cv.notify_all();
        ASSERT_TRUE(cv.wait_for(lock, 10s, [&] { return answered; }));
    }

    ASSERT_TRUE(m.addPerson("p2", "Ben"));
    clock().advance(1);
    m.mirror().settle();
    EXPECT_EQ(gw().requests("/os/push").size(), 1u);
}

}  // namespace
}  // namespace tavik::test
