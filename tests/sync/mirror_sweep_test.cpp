// The whole-table sweep: batches by rows and bytes, one reconcile per table,
// which tables are read, and what stops it.
#include "mirror_fixture.h"

#include <condition_variable>
#include <future>
#include <mutex>

namespace tavik::test {
namespace {

class MirrorSweepTest : public MirrorTest {
protected:
    // Batch sizes of the sweep pushes of one table, in order.
    std::vector<size_t> batches(const std::string& table) {
        std::vector<size_t> out;
        for (const auto& r : gw().requests("/os/push"))
            if (!r.json["rows"].empty() && r.json["rows"][0]["tbl"] == table) out.push_back(r.json["rows"].size());
        return out;
    }
    std::set<std::string> sweptTables() {
        std::set<std::string> out;
        for (const auto& r : gw().requests("/os/push"))
            for (const auto& row : r.json["rows"]) out.insert(row["tbl"].get<std::string>());
        return out;
    }
    std::vector<MirrorServer::Reconcile> reconciles(const std::string& table) {
        std::vector<MirrorServer::Reconcile> out;
        for (const auto& r : server().reconciles())
            if (r.tbl == table) out.push_back(r);
        return out;
    }
};

TEST_F(MirrorSweepTest, EveryKeyedTableGoesUpInBatchesFollowedByOneReconcile) {
    auto& m = machine({.deviceId = "A", .markSwept = false});
    ASSERT_TRUE(m.sql(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 401) "
        "INSERT INTO people(id, display_name, updated_at) SELECT 'p' || i, 'N', 1 FROM n;"
        "CREATE TABLE nokey(a TEXT); INSERT INTO nokey VALUES('x');"
        "CREATE TABLE oddkeys(k PRIMARY KEY, v TEXT); INSERT INTO oddkeys VALUES(NULL,'a'),(2.5,'b'),(7,'c');"
        "INSERT INTO ig_events(ig_id, field, external_id, payload, received_at) VALUES('i','messages','x','{}',1);"));
    const auto result = m.mirror().sweep();
    EXPECT_EQ(result.note, "swept");
    EXPECT_NE(m.meta("os.mirror.swept"), "");

    EXPECT_EQ(batches("people"), (std::vector<size_t>{400, 1}));
    auto people = reconciles("people");
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people[0].keys.size(), 401u);
    EXPECT_EQ(people[0].keys.front(), "p1");
    const auto sent = server().log("people");
    EXPECT_EQ(sent.front().actor, "sweep");
    EXPECT_EQ(sent.front().row["display_name"], "N");
    EXPECT_EQ(result.rows, static_cast<std::int64_t>(server().log().size()));

    // Only the row with a usable key of a table keyed by anything goes.
    EXPECT_EQ(reconciles("oddkeys").at(0).keys, std::vector<std::string>{"7"});
    const auto tables = sweptTables();
    for (const char* never : {"nokey", "ig_events", "meta", "changes", "msg_fts", "tags"})
        EXPECT_EQ(tables.count(never), 0u) << never;
    EXPECT_TRUE(reconciles("tags").empty());  // an empty table sends nothing at all
}

TEST_F(MirrorSweepTest, LargeRowsMakeSmallerBatchesAndAVeryLargeOneTravelsAlone) {
    // Megabyte batches take the sanitized loopback server seconds on a busy
    // machine; the fixture's short call limit is for answers that never come.
    GatewayLimits limits;
    limits.call = 60s;
    GatewayLimits::set(limits);
    auto& m = machine({.deviceId = "A"});
    const std::string mib(1024 * 1024, 'm');
    const std::string five(5 * 1024 * 1024, 'f');
    ASSERT_TRUE(m.sql("INSERT INTO people(id, display_name, updated_at) VALUES('big','" + five +
                      "',1),"
                      "('m1','" +
                      mib + "',1),('m2','" + mib + "',1),('m3','" + mib + "',1),('s1','s',1)"));
    EXPECT_EQ(m.mirror().sweep().note, "swept");
    EXPECT_EQ(batches("people"), (std::vector<size_t>{1, 2, 2}));
    EXPECT_EQ(server().log("people").front().row["display_name"].get<std::string>().size(), five.size());
}

TEST_F(MirrorSweepTest, ATokenChangeBetweenTablesCancelsTheRestOfTheSweep) {
    std::mutex mutex;
    std::string token = "tok-1";
    auto& m = machine({.deviceId = "A", .markSwept = false, .token = [&]() -> std::optional<std::string> {
                           std::lock_guard lock(mutex);
                           return token;
                       }});
    ASSERT_TRUE(m.sql("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ana',1)"));
    gw().on("/os/reconcile", [&](const GatewayRequest& r) {
        if (r.json["tbl"] == "people") {
            std::lock_guard lock(mutex);
            token = "tok-2";
        }
        return Reply::json(server().answerReconcile(r.json));
    });
    const auto result = m.mirror().sweep();
    EXPECT_EQ(result.note, "sweep cancelled");
    EXPECT_EQ(m.meta("os.mirror.swept"), "");
    EXPECT_EQ(server().reconciles().back().tbl, "people");
    EXPECT_EQ(sweptTables().count("stages"), 0u);  // after "people" in name order
}

TEST_F(MirrorSweepTest, ARefusedBatchFailsTheSweepAtItsTable) {
    auto& m = machine({.deviceId = "A", .markSwept = false});
    gw().on("/os/push", Reply::json({{"ok", false}, {"error", "nope"}}));
    const auto result = m.mirror().sweep();
    EXPECT_EQ(result.note, "sweep failed at channels: nope");  // the first table with rows
    EXPECT_EQ(result.rows, 0);
    EXPECT_EQ(m.meta("os.mirror.swept"), "");
}

TEST_F(MirrorSweepTest, OneSweepAtATime) {
    auto& m = machine({.deviceId = "A"});
    std::mutex mutex;
    std::condition_variable cv;
    bool release = false;
    gw().on("/os/push", [&](const GatewayRequest& r) {
        std::unique_lock lock(mutex);
        cv.wait_for(lock, 5s, [&] { return release; });
        return Reply::json(server().answerPush(r.json));
    });
    auto first = std::async(std::launch::async, [&] { return m.mirror().sweep(); });
    ASSERT_TRUE(gw().waitForRequests(1, 3s));
    const auto second = m.mirror().sweep();
    EXPECT_EQ(second.note, "sweep already running");
    EXPECT_EQ(second.tables, 0);
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    EXPECT_EQ(first.get().note, "swept");
}

TEST_F(MirrorSweepTest, APassWithNothingToPushSweepsUntilOneSweepWentThroughThenDaily) {
    ManualClock clock;
    auto& m = machine({.deviceId = "A", .markSwept = false, .clock = &clock});
    gw().on("/os/push", Reply::json({{"ok", false}}));
    m.mirror().tick();
    EXPECT_EQ(m.meta("os.mirror.sweptAt"), std::to_string(clock.now()));
    EXPECT_EQ(m.meta("os.mirror.swept"), "");
    server().installRoutes();
    m.mirror().tick();  // the last attempt failed, so the next pass tries again
    EXPECT_NE(m.meta("os.mirror.swept"), "");
    const auto sweeps = server().reconciles().size();

    clock.advance(86'000);
    m.mirror().tick();
    EXPECT_EQ(server().reconciles().size(), sweeps);
    clock.advance(401);
    m.mirror().tick();
    EXPECT_GT(server().reconciles().size(), sweeps);
}

}  // namespace
}  // namespace tavik::test
