// A server that sends what it should not: names made to break out of SQL, the
// store's own bookkeeping, SQLite's tables, a huge row and an answer that
// never comes. The store keeps what it must and the program keeps working.
#include "mirror_fixture.h"

#include "core/health/health_log.h"

#include <future>

namespace tavik::test {
namespace {

class HostileServerTest : public MirrorTest {
protected:
    void serve(const json& rows) {
        gw().on("/os/pull", [this, rows](const GatewayRequest&) {
            return Reply::json(
                {{"ok", true}, {"access", server().access()}, {"rows", rows}, {"seq", 50}, {"more", false}});
        });
    }
    struct Kept {
        std::string schema, pullSeq, pushSeq;
        std::int64_t sequence = 0;
        int foreign = 0;
        bool operator==(const Kept&) const = default;
    };
    static Kept kept(Machine& m) {
        Kept k{m.meta("schema"), m.meta("os.mirror.pullSeq"), m.meta("os.mirror.seq")};
        m.db().read([&](sqlite3* h) {
            Statement seq(h, "SELECT seq FROM sqlite_sequence WHERE name='changes'");
            if (seq.step() == SQLITE_ROW) k.sequence = seq.int64(0);
            Statement foreign(h, "SELECT COUNT(*) FROM changes WHERE tbl='x'");
            if (foreign.step() == SQLITE_ROW) k.foreign = static_cast<int>(foreign.int64(0));
        });
        return k;
    }
};

const json kHostileRows = json::array({
    {{"tbl", "peo\"ple"}, {"key", "p9"}, {"row", {{"id", "p9"}, {"display_name", "q"}, {"updated_at", 1}}}},
    {{"tbl", "people\" WHERE 1; --"}, {"key", "p9"}, {"op", "delete"}},
    {{"tbl", "meta"}, {"key", "os.mirror.pullSeq"}, {"row", {{"key", "os.mirror.pullSeq"}, {"value", "999999"}}}},
    {{"tbl", "meta"}, {"key", "innocent"}, {"row", {{"key", "schema"}, {"value", "1"}}}},
    {{"tbl", "meta"}, {"key", "x/schema"}, {"op", "delete"}},
    {{"tbl", "changes"},
     {"key", "1"},
     {"row", {{"seq", 1}, {"tbl", "x"}, {"key", "k"}, {"op", "o"}, {"actor", "a"}, {"at", 1}}}},
    {{"tbl", "changes"}, {"key", "1"}, {"op", "delete"}},
    {{"tbl", "sqlite_sequence"}, {"key", "changes"}, {"row", {{"name", "changes"}, {"seq", 999999}}}},
    {{"tbl", "sqlite_master"}, {"key", "people"}, {"op", "delete"}},
    {{"tbl", "msg_fts"}, {"key", "1"}, {"row", {{"rowid", 1}, {"text", "x"}}}},
    {{"tbl", "\xC3\x84pfel"}, {"key", "1"}, {"row", {{"id", "1"}}}},
    {{"tbl", 7}, {"key", json::array({1})}, {"row", "not a row"}},
    5,
    nullptr,
    {{"tbl", "people"},
     {"key", "p1"},
     {"actor", "x"},
     {"row", {{"id", "p1"}, {"display_name", "Ana"}, {"updated_at", 1}}}},
});

TEST_F(HostileServerTest, PulledRowsOutsideTheSchemasOwnTablesChangeNothing) {
    auto& m = pulledMachine({.deviceId = "A"});
    serve(kHostileRows);
    auto before = kept(m);
    EXPECT_EQ(m.mirror().pullLive(), 1);
    EXPECT_EQ(m.person("p1"), "Ana");
    EXPECT_EQ(m.person("p9"), std::nullopt);
    auto after = kept(m);
    EXPECT_EQ(after.pullSeq, "50");
    after.pullSeq = before.pullSeq;
    after.sequence = before.sequence = 0;  // the one real row was logged
    EXPECT_EQ(after, before);
}

TEST_F(HostileServerTest, ARestoreWritesNoBookkeepingAndNothingOfSqlitesOwn) {
    auto& m = machine({.deviceId = "A"});
    serve(kHostileRows);
    const auto before = kept(m);
    const auto result = m.mirror().restore();
    EXPECT_EQ(result.note, "restored");
    EXPECT_EQ(result.rows, 1);
    EXPECT_EQ(result.deleted, 0);
    const auto after = kept(m);
    EXPECT_EQ(after.schema, before.schema);
    EXPECT_EQ(after.foreign, 0);
    EXPECT_LT(after.sequence, 999999);
    EXPECT_EQ(after.pullSeq, "50");
    EXPECT_EQ(m.db().count("people"), 1);
}

// Names SQLite resolves to the store's bookkeeping in any letter case: the
// schema version, the push cursor, the change log, the full-text index's
// settings and SQLite's own catalogue.
const json kOtherCaseRows = json::array({
    {{"tbl", "META"}, {"key", "schema"}, {"row", {{"key", "schema"}, {"value", "pwned"}}}},
    {{"tbl", "Meta"}, {"key", "os.mirror.seq"}, {"row", {{"key", "os.mirror.seq"}, {"value", "999999"}}}},
    {{"tbl", "META"}, {"key", "os.mirror.pullSeq"}, {"op", "delete"}},
    {{"tbl", "Changes"},
     {"key", "1"},
     {"row", {{"seq", 1}, {"tbl", "x"}, {"key", "k"}, {"op", "o"}, {"actor", "a"}, {"at", 1}}}},
    {{"tbl", "CHANGES"},
     {"key", "999999"},
     {"row", {{"seq", 999999}, {"tbl", "x"}, {"key", "k"}, {"op", "o"}, {"actor", "a"}, {"at", 1}}}},
    {{"tbl", "MSG_FTS_CONFIG"}, {"key", "version"}, {"row", {{"k", "version"}, {"v", 99}}}},
    {{"tbl", "Sqlite_Master"}, {"key", "people"}, {"op", "delete"}},
});

TEST_F(HostileServerTest, TableNamesInAnotherLetterCaseReachNothingThroughPullOrRestore) {
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restore" : "pull");
        auto& m = restore ? machine({.deviceId = "R"}) : pulledMachine({.deviceId = "P"});
        serve(kOtherCaseRows);
        const auto before = kept(m);
        if (restore) {
            const auto result = m.mirror().restore();
            EXPECT_EQ(result.rows + result.deleted, 0);
        } else {
            EXPECT_EQ(m.mirror().pullLive(), 0);
        }
        auto after = kept(m);
        EXPECT_EQ(after.pullSeq, "50");
        after.pullSeq = before.pullSeq;
        // A restore moves the push cursor past its own rows; there are none.
        if (restore) EXPECT_EQ(after.pushSeq, std::to_string(m.maxSeq()));
        after.pushSeq = before.pushSeq;
        EXPECT_EQ(after, before);

        // The next start opens the store, and messages still reach the index.
        TavikDB next(m.db().file().parent_path());
        next.setWriteEnabled([] { return true; });
        EXPECT_TRUE(next.open());
        EXPECT_TRUE(
            m.sql("INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at)"
                  " VALUES('m1', 't1', 'in', 'text', 'hello', 1, 1)"));
    }
}

TEST_F(HostileServerTest, AHugeRowDoesNotStallTheStore) {
    HealthLog::shared().resetForTesting();
    auto& m = pulledMachine({.deviceId = "A"});
    // Large enough to take the pull a while, small enough for a loaded machine
    // to fetch and parse within the call limit under the sanitizers.
    const std::string huge(2 * 1000 * 1000, 'h');
    // Written out once: the page is sent as it stands.
    const auto page =
        std::make_shared<std::string>(json({{"ok", true},
                                            {"access", server().access()},
                                            {"seq", 50},
                                            {"more", false},
                                            {"rows",
                                             {{{"tbl", "people"},
                                               {"key", "big"},
                                               {"actor", "x"},
                                               {"row", {{"id", "big"}, {"display_name", huge}, {"updated_at", 1}}}}}}})
                                          .dump());
    gw().on("/os/pull", [page](const GatewayRequest&) { return Reply::text(*page, 200, "application/json"); });

    // A page larger than the client takes: the pull gives up on it, says so,
    // and keeps its cursor.
    auto limits = GatewayLimits::current();
    const auto largest = limits.maxAnswerBytes;
    limits.maxAnswerBytes = 1000 * 1000;
    GatewayLimits::set(limits);
    const auto cursor = m.mirror().pullCursor();
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(m.mirror().pullCursor(), cursor);
    EXPECT_EQ(HealthLog::shared().degraded(), std::vector<std::string>{"mirror"});
    ASSERT_FALSE(HealthLog::shared().entries().empty());
    EXPECT_NE(HealthLog::shared().entries().back().message.find("could not be fetched"), std::string::npos);

    // Taken whole when it fits, while the store keeps answering.
    limits.maxAnswerBytes = largest;
    GatewayLimits::set(limits);
    auto pull = std::async(std::launch::async, [&] { return m.mirror().pullLive(); });
    auto slowest = std::chrono::steady_clock::duration::zero();
    while (pull.wait_for(10ms) != std::future_status::ready) {
        const auto start = std::chrono::steady_clock::now();
        m.db().metaValue("schema");
        slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    }
    EXPECT_EQ(pull.get(), 1);
    EXPECT_EQ(m.person("big").value_or("").size(), huge.size());
    EXPECT_LT(slowest, 2s);
    EXPECT_TRUE(HealthLog::shared().degraded().empty());
}

TEST_F(HostileServerTest, AnAnswerThatNeverComesLeavesTheProgramWorking) {
    GatewayLimits limits;
    limits.call = 1s;
    GatewayLimits::set(limits);
    auto& m = pulledMachine({.deviceId = "A", .pushDelay = 1h});
    gw().on("/os/pull", Reply::json(json::object()).after(1h));  // ends with the gateway
    const auto cursor = m.mirror().pullCursor();

    const auto start = std::chrono::steady_clock::now();
    auto pull = std::async(std::launch::async, [&] { return m.mirror().pullLive(); });
    ASSERT_TRUE(waitFor([&] { return gw().requests("/os/pull").size() == 2; }));
    EXPECT_EQ(m.mirror().pullLive(), 0);  // the running pull is not waited for
    ASSERT_TRUE(m.addPerson("p1", "Ana"));
    m.mirror().tick();
    EXPECT_EQ(server().log("people").size(), 1u);

    EXPECT_EQ(pull.get(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(m.mirror().pullCursor(), cursor);
}

}  // namespace
}  // namespace tavik::test
