// The pull: the starting position, which server rows are applied, the access
// snapshot, the cursor, and what a pull tells the rest of the program.
#include "mirror_fixture.h"

#include "core/health/health_log.h"
#include "core/util/notification_center.h"

#include <future>

namespace tavik::test {
namespace {

class MirrorPullTest : public MirrorTest {
protected:
    static MirrorServer::Change person(const std::string& id, const std::string& name,
                                       const std::string& actor = "x@elsewhere") {
        return {.tbl = "people",
                .key = id,
                .actor = actor,
                .row = {{"id", id}, {"display_name", name}, {"updated_at", 1.0}}};
    }
};

TEST_F(MirrorPullTest, AMachineThatNeverPulledStartsAtTheServersPosition) {
    server().append(person("p1", "Ana"));
    server().append(person("p2", "Ben"));
    auto& m = machine({.deviceId = "A"});
    EXPECT_EQ(m.mirror().pullCursor(), std::nullopt);
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(m.mirror().pullCursor(), 2);
    EXPECT_TRUE(gw().requests("/os/pull").empty());
    EXPECT_EQ(m.person("p1"), std::nullopt);

    auto& other = machine({.deviceId = "B"});
    gw().on("/os/status", Reply::json({{"seq", 1234.0}}));
    EXPECT_EQ(other.mirror().pullLive(), 0);
    EXPECT_EQ(other.meta("os.mirror.pullSeq"), "1234");
    for (const char* bad : {"", "12a", "--3", "99999999999999999999"}) {
        other.db().setMetaValue("os.mirror.pullSeq", bad);
        EXPECT_EQ(other.mirror().pullCursor(), std::nullopt) << bad;
    }
    other.db().setMetaValue("os.mirror.pullSeq", "+17");
    EXPECT_EQ(other.mirror().pullCursor(), 17);
}

TEST_F(MirrorPullTest, RowsAreAppliedUnlessTheyAreThisMachinesOwnExcludedOrAlreadyHere) {
    auto& m = pulledMachine({.deviceId = "A"});
    ASSERT_TRUE(m.sql("INSERT INTO people(id, display_name, updated_at) VALUES('same','Same',2.0000004)"));
    server().append(person("p1", "Ana"));
    server().append(person("mine", "Mine", "native@" + m.mirror().deviceTag()));
    server().append({.tbl = "link_clicks", .key = "c1", .row = {{"id", "c1"}, {"link_id", "l1"}, {"at", 3}}});
    server().append({.tbl = "team_reads",
                     .key = "m1|general",
                     .row = {{"member_id", "m1"}, {"channel", "general"}, {"last_read_at", 4}}});
    server().append({.tbl = "pixel_events", .key = "e1", .row = {{"id", "e1"}, {"seq", 1}, {"kind", "view"}}});
    server().append({.tbl = "nowhere", .key = "n1", .row = {{"id", "n1"}}});
    server().append({.tbl = "people", .key = "gone", .op = "delete"});
    server().append(
        {.tbl = "people", .key = "same", .row = {{"id", "same"}, {"display_name", "Same"}, {"updated_at", 2}}});
    server().append({.tbl = "people", .key = "", .row = {{"id", ""}, {"display_name", "blank"}, {"updated_at", 1}}});
    server().append({.tbl = "people", .key = "nobody", .op = "upsert"});  // no row object
    server().setPageSize(4);

    const auto logged = m.changes().size();
    EXPECT_EQ(m.mirror().pullLive(), 3);
    EXPECT_EQ(m.person("p1"), "Ana");
    EXPECT_EQ(m.person("mine"), std::nullopt);
    EXPECT_EQ(m.db().count("link_clicks"), 1);
    EXPECT_EQ(m.db().count("team_reads"), 1);
    EXPECT_EQ(m.db().count("pixel_events"), 0);
    EXPECT_EQ(m.person("same"), "Same");
    EXPECT_EQ(m.changes().size(), logged + 3);
    for (const auto& c : m.changes()) EXPECT_NE(c.key, "same");
    EXPECT_EQ(m.mirror().pullCursor(), server().seq());
    EXPECT_EQ(gw().requests("/os/pull").size(), 1u + 3u);
}

TEST_F(MirrorPullTest, TheAccessSnapshotComesFirstAndANewRevisionCountsAsAChange) {
    auto& m = pulledMachine({.deviceId = "A"});
    int reloads = 0;
    m.mirror().setInboxReload([&](bool reuse) {
        EXPECT_FALSE(reuse);
        ++reloads;
    });
    server().setAccess({{"revision", "rev-2"}, {"role", "owner"}});
    EXPECT_EQ(m.mirror().pullLive(), 1);
    EXPECT_EQ(m.meta("workspace.access.revision"), "rev-2");
    EXPECT_EQ(gw().requests("/os/pull").back().json["accessRevision"], "rev-1");
    EXPECT_EQ(gw().requests("/os/pull").back().json["accessVersion"], 2);
    MainThread::drain();
    EXPECT_EQ(reloads, 1);

    // Without a snapshot nothing of the page is applied and nothing moves.
    server().append(person("p1", "Ana"));
    server().setAccess(nullptr);
    const auto cursor = m.mirror().pullCursor();
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(m.person("p1"), std::nullopt);
    EXPECT_EQ(m.mirror().pullCursor(), cursor);
}

TEST_F(MirrorPullTest, RowsThatCannotBeWrittenHoldTheirPageAndAreNotedOnce) {
    HealthLog::shared().resetForTesting();
    auto& m = pulledMachine({.deviceId = "A"});
    server().append(person("p1", "Ana"));
    const auto cursor = m.mirror().pullCursor();

    m.setWritable(false);
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(m.mirror().pullCursor(), cursor);
    EXPECT_TRUE(HealthLog::shared().entries().empty());  // a closed gate is no fault of the row
    m.setWritable(true);

    // A new person without its required name can never be written here.
    server().append({.tbl = "people", .key = "broken", .actor = "x", .row = {{"id", "broken"}, {"updated_at", 1}}});
    EXPECT_EQ(m.mirror().pullLive(), 1);
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(m.person("p1"), "Ana");
    EXPECT_EQ(m.mirror().pullCursor(), cursor);
    const auto notes = HealthLog::shared().entries();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].subsystem, "mirror");
    EXPECT_NE(notes[0].message.find("people broken"), std::string::npos);
    EXPECT_EQ(HealthLog::shared().degraded(), std::vector<std::string>{"mirror"});
}

TEST_F(MirrorPullTest, FollowUpsRunOncePerPullForTeamAndAutomationRows) {
    auto& m = pulledMachine({.deviceId = "A"});
    int teamLoads = 0, notices = 0;
    m.mirror().setTeamLoad([&] { ++teamLoads; });
    auto heard = NotificationCenter::defaultCenter().addObserver(
        "tavik.automations.changed", [&](const NotificationCenter::UserInfo&) { ++notices; });
    server().append({.tbl = "team", .key = "t1", .row = {{"id", "t1"}, {"name", "Kim"}, {"updated_at", 1}}});
    for (const char* id : {"a1", "a2"})
        server().append(
            {.tbl = "automations",
             .key = id,
             .row = {{"id", id}, {"name", "Flow"}, {"trigger_kind", "dm"}, {"created_at", 1}, {"updated_at", 1}}});
    EXPECT_EQ(m.mirror().pullLive(), 3);
    EXPECT_EQ(teamLoads + notices, 0);  // they run on the main thread
    MainThread::drain();
    EXPECT_EQ(teamLoads, 1);
    EXPECT_EQ(notices, 1);
}

TEST_F(MirrorPullTest, AnEndlessRunOfPagesStopsAfterTwentyRequests) {
    auto& m = pulledMachine({.deviceId = "A"});
    std::atomic<int> next{100};
    gw().on("/os/pull", [&](const GatewayRequest&) {
        json answer = server().answerPull(json::object());
        answer["seq"] = next.fetch_add(1);
        answer["more"] = true;
        return Reply::json(answer);
    });
    gw().clearLog();
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(gw().requests("/os/pull").size(), 20u);
    EXPECT_EQ(m.mirror().pullCursor(), 119);
}

TEST_F(MirrorPullTest, OnePullAtATime) {
    auto& m = pulledMachine({.deviceId = "A"});
    // The server holds the first pull's page until the second call is done.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    gw().on("/os/pull", [&, released](const GatewayRequest& r) {
        released.wait();
        return Reply::json(server().answerPull(r.json));
    });
    auto first = std::async(std::launch::async, [&] { return m.mirror().pullLive(); });
    EXPECT_TRUE(waitFor([&] { return gw().requests("/os/pull").size() == 2; }));  // no ASSERT: release must come
    EXPECT_EQ(m.mirror().pullLive(), 0);
    EXPECT_EQ(first.wait_for(0ms), std::future_status::timeout);  // the running pull was not waited for
    release.set_value();
    EXPECT_EQ(first.get(), 0);
}

}  // namespace
}  // namespace tavik::test
