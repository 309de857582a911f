// Restore: rebuilding a store from the server's log, the counts and notes,
// and where the push and pull stand afterwards.
#include "mirror_fixture.h"

#include "core/util/notification_center.h"

namespace tavik::test {
namespace {

class MirrorRestoreTest : public MirrorTest {
protected:
    // A workspace made on machine A and pushed: four people, one of them
    // deleted again (its insert and delete travel as one delete), a tag on a
    // person, and a value of the meta table.
    void fillServer() {
        auto& a = machine({.deviceId = "A", .pushDelay = 1h});
        for (const char* id : {"p1", "p2", "p3", "p4"}) ASSERT_TRUE(a.addPerson(id, std::string("N-") + id));
        ASSERT_TRUE(a.logged("people", "person/p2", "delete", "DELETE FROM people WHERE id='p2'"));
        ASSERT_TRUE(a.logged("person_tags", "p1|t1", "insert",
                             "INSERT INTO person_tags(person_id, tag_id, at) VALUES('p1','t1',1)"));
        a.mirror().tick();
        server().append({.tbl = "meta", .key = "custom.flag", .row = {{"key", "custom.flag"}, {"value", "on"}}});
        server().setPageSize(3);
        ASSERT_EQ(server().seq(), 6);
    }
    std::size_t ownPushes() {
        std::size_t n = 0;
        for (const auto& r : gw().requests("/os/push")) n += !r.json["rows"].empty();
        return n;
    }
};

TEST_F(MirrorRestoreTest, AnEmptyStoreIsRebuiltFromTheServer) {
    fillServer();
    auto& c = machine({.deviceId = "C", .pushDelay = 50ms, .clock = &clock()});
    int notices = 0, reloads = 0;
    auto heard = NotificationCenter::defaultCenter().addObserver(
        "tavik.automations.changed", [&](const NotificationCenter::UserInfo&) { ++notices; });
    c.mirror().setInboxReload([&](bool) { ++reloads; });
    const auto pushesBefore = ownPushes();

    const auto result = c.mirror().restore();
    EXPECT_EQ(result.note, "restored");
    EXPECT_TRUE(result.complete);
    EXPECT_EQ(result.rows, 5);     // three people, the tag and the meta value
    EXPECT_EQ(result.deleted, 1);  // a row that was never here still counts
    EXPECT_EQ(c.person("p1"), "N-p1");
    EXPECT_EQ(c.person("p2"), std::nullopt);
    EXPECT_EQ(c.db().count("person_tags"), 1);
    EXPECT_EQ(c.meta("custom.flag"), "on");
    EXPECT_EQ(gw().requests("/os/pull").size(), 2u);
    EXPECT_EQ(gw().requests("/os/pull")[0].json["since"], 0);

    // The pull goes on from where the restore ended; nothing goes back up.
    EXPECT_EQ(c.mirror().pullCursor(), 6);
    EXPECT_EQ(c.meta("os.mirror.seq"), std::to_string(c.maxSeq()));
    EXPECT_EQ(c.changes().back().op, "restore");
    EXPECT_EQ(c.changes().back().actor, "native");
    clock().advance(1);
    c.mirror().settle();  // the passes the restore's writes scheduled
    c.mirror().tick();
    EXPECT_EQ(ownPushes(), pushesBefore);
    EXPECT_EQ(notices, 1);
    MainThread::drain();
    EXPECT_EQ(reloads, 1);
}

TEST_F(MirrorRestoreTest, LocalChangesMadeBeforeAndDuringTheRestoreStayPushable) {
    fillServer();
    auto& d = machine({.deviceId = "D", .pushDelay = 1h});
    ASSERT_TRUE(d.addPerson("before", "Mine"));
    gw().on("/os/pull", [&](const GatewayRequest& r) {
        if (gw().requests("/os/pull").size() == 2) EXPECT_TRUE(d.addPerson("during", "Mine too"));
        return Reply::json(server().answerPull(r.json));
    });
    EXPECT_EQ(d.mirror().restore().note, "restored");
    EXPECT_LT(std::stoll(d.meta("os.mirror.seq")), d.changes().front().seq);
    d.mirror().tick();
    const auto log = server().log();
    ASSERT_EQ(log.size(), 8u);  // the two local rows and none of the restored ones
    EXPECT_EQ(log[6].key, "before");
    EXPECT_EQ(log[7].key, "during");
    EXPECT_EQ(d.meta("os.mirror.seq"), std::to_string(d.maxSeq()));
}

TEST_F(MirrorRestoreTest, AMissingAccessSnapshotStopsTheRestoreWithThePagesBeforeCounted) {
    fillServer();
    server().setPageSize(2);
    int pulls = 0;
    gw().on("/os/pull", [&](const GatewayRequest& r) {
        auto answer = server().answerPull(r.json);
        if (++pulls == 3) answer.erase("access");
        return Reply::json(answer);
    });
    auto& c = machine({.deviceId = "C", .pushDelay = 1h});
    const auto result = c.mirror().restore();
    EXPECT_EQ(result.note, "Workspace access unavailable");
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.rows + result.deleted, 4);
    EXPECT_EQ(c.meta("os.mirror.seq"), "");
    EXPECT_EQ(c.mirror().pullCursor(), 4);
}

TEST_F(MirrorRestoreTest, RestoresThatCouldNotWriteEverythingSayIncomplete) {
    fillServer();
    auto& c = machine({.deviceId = "C", .pushDelay = 1h});

    c.db().setMetaValue("workspace.access.revision", "rev-1");  // nothing for the access filter to write
    c.setWritable(false);
    auto closed = c.mirror().restore();
    EXPECT_EQ(closed.note, "incomplete: 6 rows could not be written");
    EXPECT_FALSE(closed.complete);
    EXPECT_EQ(closed.rows + closed.deleted, 0);
    c.setWritable(true);

    std::atomic<int> next{1};
    gw().on("/os/pull", [&](const GatewayRequest&) {
        json answer = {{"ok", true}, {"access", server().access()}, {"rows", json::array()}};
        answer["seq"] = next.fetch_add(1);
        answer["more"] = true;
        return Reply::json(answer);
    });
    gw().clearLog();
    auto endless = c.mirror().restore();
    EXPECT_EQ(gw().requests("/os/pull").size(), 500u);
    EXPECT_EQ(endless.note, "incomplete: the server had more to send after 500 requests");
    EXPECT_EQ(c.mirror().pullCursor(), 500);

    for (const auto& [answer, note] : std::vector<std::pair<json, std::string>>{
             {{{"ok", false}, {"error", "nope"}}, "failed: nope"}, {{{"ok", false}}, "failed: no ok"}}) {
        gw().on("/os/pull", Reply::json(answer));
        EXPECT_EQ(c.mirror().restore().note, note);
    }
    gw().on("/os/pull", Reply::json({{"error", "down"}}, 503));
    EXPECT_EQ(c.mirror().restore().note, "failed: 503 down");
}

}  // namespace
}  // namespace tavik::test
