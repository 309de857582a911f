// The long poll: what it asks, what it stores, and which replies it refuses.
#include "ig_pull_fixture.h"

#include "core/gateway/tavik_sync.h"

namespace tavik::test {
namespace {

using IGPullRequestTest = IGPullTest;

TEST_F(IGPullRequestTest, StoresEachEventAsTheRowItDescribes) {
    auto& pull = makePull();
    json bare = {{"id", 7}};  // every key but the id missing
    json full = event(8, "messages", {{"message", {{"mid", "m1"}, {"text", "hi"}}}});
    full["externalId"] = "ext-8";
    full["outbound"] = true;
    full["occurredAt"] = 1700000001;
    full["spam"] = "keyword";
    json emptySpam = event(9, "comments");
    emptySpam["id"] = 9.9;  // a fractional id is cut to 9
    emptySpam["spam"] = "";
    emptySpam["outbound"] = "yes";  // not a boolean
    reply(page({bare, full, emptySpam}, 12));

    EXPECT_EQ(pull.pull(25), 3);

    EXPECT_EQ(column("SELECT id || '|' || ig_id || '|' || field || '|' || external_id || '|' || "
                     "IFNULL(sender_id,'NULL') || '|' || outbound || '|' || IFNULL(occurred_at,'NULL') || '|' || "
                     "payload || '|' || IFNULL(spam,'NULL') || '|' || IFNULL(applied_at,'pending') "
                     "FROM ig_events ORDER BY id"),
              (std::vector<std::string>{
                  "7||unknown||NULL|0|NULL|{}|NULL|pending",
                  "8|ig-8|messages|ext-8|s1|1|1700000001.0|{\"message\":{\"mid\":\"m1\",\"text\":\"hi\"}}|keyword|"
                  "pending",
                  "9|ig-9|comments||s1|0|NULL|{}|NULL|pending",
              }));
    // Without its own time an event takes the time it was stored.
    EXPECT_EQ(one("SELECT received_at FROM ig_events WHERE id = 7"), "1700000000.0");
    EXPECT_EQ(db().metaValue(IGPull::kCursorKey), "12");

    const auto sent = pulls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_EQ(sent[0].target, "/ig/pull?since=0&limit=200&wait=25");
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-1");
    EXPECT_TRUE(sent[0].body.empty());
}

TEST_F(IGPullRequestTest, AskFromTheCursorWithTheWaitClampedAndTheMirrorPosition) {
    auto& pull = makePull();
    sql("INSERT INTO meta (key, value) VALUES ('ig.pull.cursor', 'abc')");
    sql("INSERT INTO ig_events (id, ig_id, field, external_id, received_at, payload) VALUES (5,'','x','',0,'{}')");
    EXPECT_EQ(pull.cursor(), 5);  // an unreadable cursor counts as 0
    ASSERT_EQ(pull.pull(40), 0);
    ASSERT_EQ(pull.pull(-3), 0);
    // Once the mirror holds a position, the pull tells the gateway how far it read.
    mirror().pullLive();
    const auto os = mirror().pullCursor();
    ASSERT_TRUE(os);
    ASSERT_EQ(pull.pull(25), 0);

    const auto sent = pulls();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].target, "/ig/pull?since=5&limit=200&wait=25");
    EXPECT_EQ(sent[1].target, "/ig/pull?since=5&limit=200&wait=0");
    EXPECT_EQ(sent[2].target,
              "/ig/pull?since=5&limit=200&wait=25&os=" + std::to_string(*os) + "&dev=" + mirror().deviceTag());
}

TEST_F(IGPullRequestTest, OneEventWithoutAUsableIdCostsOnlyItself) {
    auto& pull = makePull();
    json events = json::array();
    for (int i = 1; i <= 200; ++i) events.push_back(event(i, "messages"));
    events[57].erase("id");
    events[120] = "not an event";
    reply(page(events, 200));

    EXPECT_EQ(pull.pull(25), 198);
    EXPECT_EQ(db().count("ig_events"), 198);
    EXPECT_EQ(one("SELECT COUNT(*) FROM ig_events WHERE id IN (58, 121)"), "0");
    EXPECT_EQ(db().metaValue(IGPull::kCursorKey), "200");
    const auto notes = HealthLog::shared().entries();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().subsystem, "instagram");
    EXPECT_NE(notes.back().message.find("Skipped 2 Instagram event(s) without a usable id"), std::string::npos);

    // A second copy of a stored id is ignored and counts nothing.
    reply(page({event(1, "messages"), event(201, "messages")}, 201));
    EXPECT_EQ(pull.pull(25), 1);
}

TEST_F(IGPullRequestTest, TheCursorNeverMovesBack) {
    auto& pull = makePull();
    reply(page(json::array(), 50));  // an empty page still moves it on
    EXPECT_EQ(pull.pull(25), 0);
    EXPECT_EQ(pull.cursor(), 50);

    reply(page(json::array({event(3, "messages")}), 10));  // a stale or reset log
    EXPECT_EQ(pull.pull(25), std::nullopt);
    EXPECT_EQ(db().count("ig_events"), 0);
    EXPECT_EQ(pull.cursor(), 50);
    EXPECT_EQ(HealthLog::shared().degraded(), std::vector<std::string>{"instagram"});

    reply(page(json::array({event(51, "messages")}), std::nullopt));  // no cursor: the request's position stays
    EXPECT_EQ(pull.pull(25), 1);
    EXPECT_EQ(db().metaValue(IGPull::kCursorKey), "50");
    EXPECT_EQ(pull.cursor(), 51);
    EXPECT_TRUE(HealthLog::shared().degraded().empty());

    reply(page(json::array(), 51));  // equal to the position is fine
    EXPECT_EQ(pull.pull(25), 0);
    EXPECT_EQ(pulls().back().target, "/ig/pull?since=51&limit=200&wait=25");
}

TEST_F(IGPullRequestTest, RepliesThatAreNotAPageStoreNothing) {
    auto& pull = makePull();
    replyRaw(Reply::text("<html>bad gateway</html>", 502));
    replyRaw(Reply::json(json::array()));
    replyRaw(Reply::json({{"events", "none"}}));
    replyRaw(Reply::json({{"events", json::array({event(1, "messages")})}, {"cursor", "9"}}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pull.pull(25), std::nullopt) << i;
    EXPECT_EQ(pull.pull(25), 1);  // a cursor of another type counts as missing
    EXPECT_EQ(db().metaValue(IGPull::kCursorKey), "0");
}

TEST_F(IGPullRequestTest, NoTokenNoRequestAndASignOutDropsTheReply) {
    auto& pull = makePull();
    AccountCredential::installSource(nullptr);
    EXPECT_EQ(pull.pull(25), std::nullopt);
    EXPECT_TRUE(pulls().empty());

    signIn("tok-1");
    onPull_ = [](const GatewayRequest&) { AccountCredential::installSource(nullptr); };
    reply(page(json::array({event(1, "messages")}), 1));
    EXPECT_EQ(pull.pull(25), std::nullopt);
    EXPECT_EQ(db().count("ig_events"), 0);

    onPull_ = [this](const GatewayRequest&) { signIn("tok-2"); };  // another sign-in meanwhile
    signIn("tok-1");
    reply(page(json::array({event(1, "messages")}), 1));
    EXPECT_EQ(pull.pull(25), std::nullopt);
    EXPECT_EQ(db().count("ig_events"), 0);
}

TEST_F(IGPullRequestTest, TheTokenGoesOnlyOverHttpsOrToThisMachine) {
    auto& pull = makePull();
    Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, "http://example.com");
    EXPECT_EQ(pull.pull(25), std::nullopt);
    EXPECT_TRUE(pulls().empty());
    EXPECT_EQ(HealthLog::shared().degraded(), std::vector<std::string>{"instagram"});
}

TEST_F(IGPullRequestTest, WithWritesRefusedNothingIsStored) {
    auto& pull = makePull();
    setWritable(false);
    reply(page(json::array({event(1, "messages")}), 1));
    EXPECT_EQ(pull.pull(25), std::nullopt);
    setWritable(true);
    EXPECT_EQ(db().count("ig_events"), 0);
    EXPECT_EQ(pull.cursor(), 0);
}

TEST_F(IGPullRequestTest, OSNewerPullsTheMirrorAtOnce) {
    auto& pull = makePull();
    mirror().pullLive();  // the mirror's first pull only learns the server's position
    server().gateway().clearLog();
    clock().set(1'700'000'500);
    reply({{"events", json::array()}, {"cursor", 0}, {"osNewer", false}});
    EXPECT_EQ(pull.pull(25), 0);
    EXPECT_EQ(pull.lastOSNewerAt(), 1'700'000'500);
    EXPECT_TRUE(server().gateway().requests("/os/pull").empty());

    reply({{"events", json::array()}, {"cursor", 0}, {"osNewer", true}});
    EXPECT_EQ(pull.pull(25), 0);
    EXPECT_EQ(server().gateway().requests("/os/pull").size(), 1u);
}

}  // namespace
}  // namespace tavik::test
