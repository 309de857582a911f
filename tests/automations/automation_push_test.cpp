// Sending the definitions to the engine: the debounce, what a push carries,
// arming, refusals, and removals that outlive a failed push and a restart.
#include "automation_exchange_fixture.h"

#include <gmock/gmock.h>

namespace tavik::test {
namespace {

using ::testing::ElementsAre;
using AutomationPushTest = AutomationExchangeFixture;

TEST_F(AutomationPushTest, ABurstOfChangesIsOnePushOfEveryDefinitionAfterTheLast) {
    const auto live = readyAutomation("Welcome");
    ASSERT_TRUE(store.addNode(live, "delay", {{"minutes", "5"}}));
    const auto old = store.create("Old", "dm_keyword", {{"words", "price"}});
    ASSERT_TRUE(old && store.archive(*old, true));
    // The store's own writes are pushed first; the burst below starts clean.
    advance(2);
    AutomationSync::waitForPushes();
    ASSERT_EQ(gw.requestCount(), 1u);
    gw.clearLog();

    for (int i = 0; i < 10; ++i) {
        if (i > 0) advance(0.2);
        AutomationSync::pushSoon();
    }
    EXPECT_TRUE(AutomationSync::dirty());
    advance(1.4);
    AutomationSync::waitForPushes();
    EXPECT_EQ(gw.requestCount(), 0u);
    clock.set(1'800'000'000);
    advance(0.1);
    AutomationSync::waitForPushes();
    const auto puts = bodies("/automations/put");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(gw.requestCount(), 1u);

    const json& body = puts[0];
    EXPECT_EQ(body["token"], "tok-automations");
    EXPECT_EQ(body["removed"], json::array());
    ASSERT_EQ(body["automations"].size(), 2u);
    const json& archived = body["automations"][0]["id"] == *old ? body["automations"][0] : body["automations"][1];
    const json& listed = body["automations"][0]["id"] == live ? body["automations"][0] : body["automations"][1];
    EXPECT_EQ(archived["archived"], true);
    EXPECT_EQ(archived["trigger"], (json{{"words", "price"}}));
    EXPECT_EQ(listed["armed"], false);
    EXPECT_EQ(listed["goal"], json::object());
    EXPECT_EQ(listed["once"], false);
    EXPECT_EQ(listed["cooldownHours"], 0);
    // A list-layout automation sends no links, even though the store keeps them.
    const auto stored = store.nodes(live);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].nextId, stored[1].id);
    ASSERT_EQ(listed["nodes"].size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const json& node = listed["nodes"][i];
        EXPECT_EQ(node["id"], stored[i].id);
        EXPECT_EQ(node["position"], stored[i].position);
        EXPECT_EQ(node["next"], "");
        EXPECT_EQ(node["y"], stored[i].y);
    }
    EXPECT_EQ(listed["nodes"][1]["config"], (json{{"minutes", "5"}}));

    EXPECT_EQ(AutomationSync::statusText("lastPush"), "2 of 2 written");
    EXPECT_EQ(AutomationSync::status().get()["lastPushAt"], 1'800'000'000.0);
    EXPECT_EQ(AutomationSync::status().get()["pushing"], false);
    EXPECT_FALSE(AutomationSync::dirty());
}

TEST_F(AutomationPushTest, AGraphSendsItsLinks) {
    const auto id = readyAutomation("Graph");
    const auto second = store.addNode(id, "delay", {{"minutes", "5"}});
    ASSERT_TRUE(second);
    store.markGraph(id);
    const auto rule = store.all(false).at(0);
    const json definition = AutomationSync::definition(rule);
    EXPECT_EQ(definition["trigger"]["layout"], "graph");
    EXPECT_EQ(definition["nodes"][0]["next"], *second);
    EXPECT_EQ(definition["nodes"][1]["next"], "");
}

TEST_F(AutomationPushTest, ArmingSendsOnlyThatAutomationAndArmsItOnlyOnceAccepted) {
    const auto ready = readyAutomation("Ready");
    const auto empty = store.create("Empty", "first_dm", {});
    ASSERT_TRUE(empty);
    sql("INSERT INTO automations(id, name, trigger_kind, archived, created_at, updated_at) "
        "VALUES('auto_archived', 'A', 'first_dm', 1, 1, 1)");
    AutomationSync::removed("auto_gone");
    AutomationSync::resetForTesting();  // nothing flagged: an arming push must not change that

    // Refused before anything is sent: unknown, archived, not ready.
    for (const std::string id : {std::string("auto_unknown"), std::string("auto_archived"), *empty})
        EXPECT_FALSE(AutomationSync::publish(id)) << id;
    EXPECT_EQ(gw.requestCount(), 0u);

    std::string armedWhileSent;
    gw.on("/automations/put", [&](const GatewayRequest& r) {
        armedWhileSent = one("SELECT armed FROM automations WHERE id = '" + ready + "'");
        return Reply::json({{"ok", true}, {"written", r.json["automations"].size() - leaveOut.load()}});
    });
    leaveOut = 1;
    EXPECT_FALSE(AutomationSync::publish(ready));
    EXPECT_EQ(one("SELECT armed FROM automations WHERE id = '" + ready + "'"), "0");

    leaveOut = 0;
    AutomationSync::resetForTesting();
    EXPECT_TRUE(AutomationSync::publish(ready));
    EXPECT_EQ(armedWhileSent, "0");
    EXPECT_EQ(one("SELECT armed FROM automations WHERE id = '" + ready + "'"), "1");
    const auto puts = bodies("/automations/put");
    ASSERT_EQ(puts.size(), 2u);
    ASSERT_EQ(puts[1]["automations"].size(), 1u);
    EXPECT_EQ(puts[1]["automations"][0]["id"], ready);
    EXPECT_EQ(puts[1]["automations"][0]["armed"], true);
    EXPECT_EQ(puts[1]["removed"], json::array());
    EXPECT_THAT(removedIds(), ElementsAre("auto_gone"));
    EXPECT_EQ(AutomationSync::statusText("lastPush"), "1 of 1 written");
    // Arming locally is a store write: it asks for the usual full push.
    EXPECT_TRUE(AutomationSync::dirty());
}

TEST_F(AutomationPushTest, EveryAnswerButAFullWriteIsARefusal) {
    readyAutomation("One");
    readyAutomation("Two");
    struct Case {
        const char* name;
        Reply reply;
        std::string lastPush;
    };
    const std::string refused = std::string("failed: ") + AutomationSync::kRefusedText;
    const std::vector<Case> cases = {
        {"one short", Reply::json({{"ok", true}, {"written", 1}}), refused},
        {"not ok", Reply::json({{"ok", false}, {"written", 2}}), refused},
        {"ok as text", Reply::json({{"ok", "true"}, {"written", 2}}), refused},
        {"written as text", Reply::json({{"ok", true}, {"written", "2"}}), refused},
        {"no count", Reply::json({{"ok", true}}), refused},
        {"server error", Reply::json({{"error", "engine down"}}, 503), "failed: 503 engine down"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AutomationSync::resetForTesting();
        gw.on("/automations/put", c.reply);
        EXPECT_FALSE(AutomationSync::pushAll());
        EXPECT_EQ(AutomationSync::statusText("lastPush"), c.lastPush);
        EXPECT_EQ(AutomationSync::status().get()["pushing"], false);
        EXPECT_TRUE(AutomationSync::dirty());
    }

    // Nobody without the permission pushes: no request, nothing recorded.
    AutomationSync::resetForTesting();
    gw.clearLog();
    signIn("setter");
    EXPECT_FALSE(AutomationSync::pushAll());
    EXPECT_EQ(gw.requestCount(), 0u);
    EXPECT_EQ(AutomationSync::status().get(), (json{{"state", "never ran"}}));
}

TEST_F(AutomationPushTest, RemovalsStayPendingUntilAPushCarryingThemIsAccepted) {
    const auto kept = readyAutomation("Kept");
    const auto gone = readyAutomation("Gone");
    ASSERT_TRUE(store.remove(gone));
    EXPECT_THAT(removedIds(), ElementsAre(gone));

    // Refused, and another automation is deleted while the push is out: the
    // ids sent go back behind it.
    gw.on("/automations/put", [&](const GatewayRequest& r) {
        AutomationSync::removed("auto_meanwhile");
        return Reply::json({{"ok", true}, {"written", r.json["automations"].size() - 1}});
    });
    EXPECT_FALSE(AutomationSync::pushAll());
    EXPECT_EQ(AutomationSync::statusText("lastPush"), "failed: The server did not accept every automation.");
    EXPECT_TRUE(AutomationSync::dirty());
    EXPECT_THAT(removedIds(), ElementsAre("auto_meanwhile", gone));

    // The program quits; the next launch reads the same file afresh.
    AutomationSync::resetForTesting();
    TavikDB relaunched{home.path()};
    relaunched.setWriteEnabled([] { return true; });
    ASSERT_TRUE(relaunched.open());
    AutomationSync::configure({&relaunched, &clock, &timers});
    leaveOut = 0;
    gw.on("/automations/put", [this](const GatewayRequest& r) {
        return Reply::json({{"ok", true}, {"written", r.json["automations"].size() - leaveOut.load()}});
    });
    EXPECT_TRUE(AutomationSync::pushAll());
    EXPECT_TRUE(AutomationSync::pushAll());
    const auto puts = bodies("/automations/put");
    ASSERT_EQ(puts.size(), 3u);
    EXPECT_EQ(puts[0]["removed"], (json{gone}));
    EXPECT_EQ(puts[1]["removed"], (json{"auto_meanwhile", gone}));
    EXPECT_EQ(puts[1]["automations"].size(), 1u);
    EXPECT_EQ(puts[1]["automations"][0]["id"], kept);
    EXPECT_EQ(puts[2]["removed"], json::array());
    EXPECT_TRUE(AutomationSync::pendingRemovals().empty());
    AutomationSync::configure({&db, &clock, &timers});
}

TEST_F(AutomationPushTest, NoAutomationsIsAnAcceptedEmptyPush) {
    AutomationSync::removed("auto_old");
    EXPECT_TRUE(AutomationSync::pushAll());
    const auto puts = bodies("/automations/put");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["automations"], json::array());
    EXPECT_EQ(puts[0]["removed"], (json{"auto_old"}));
    EXPECT_EQ(AutomationSync::statusText("lastPush"), "0 of 0 written");
}

TEST_F(AutomationPushTest, TheTestRunStartsWithTheFirstWordAndAnswersEveryWait) {
    struct Case {
        const char* words;
        const char* text;
    };
    for (const Case& c : {Case{"", "hi"}, Case{",,,", "hi"}, Case{"price, info", "price"}, Case{", info", " info"}}) {
        Automation rule;
        rule.id = "auto_words";
        rule.trigger = {{"words", c.words}};
        EXPECT_EQ(AutomationSync::testBody(rule)["text"], c.text) << c.words;
    }

    const auto id = store.create("Quiz", "dm_keyword", {{"words", "go"}});
    ASSERT_TRUE(id);
    ASSERT_TRUE(store.addNode(*id, "ask", {{"text", "Name?"}}));
    ASSERT_TRUE(store.addNode(*id, "message", {{"text", "Hi"}}));
    ASSERT_TRUE(store.addNode(*id, "message", {{"text", "Pick"}, {"quickReplies", "Book now,Later"}}));
    ASSERT_TRUE(store.addNode(*id, "delay", {{"wait", "1"}}));
    const auto body = AutomationSync::testBody(store.all(false).at(0));
    EXPECT_EQ(body["automationId"], *id);
    EXPECT_EQ(body["text"], "go");
    EXPECT_EQ(body["answers"], (json{"Yes", "Book now", "Yes"}));
    EXPECT_EQ(body["automation"]["nodes"].size(), 4u);
}

}  // namespace
}  // namespace tavik::test
