// What the engine learns of the leads, single lead events, and the tick the
// Instagram pull loop drives.
#include "automation_exchange_fixture.h"

#include "support/eventually.h"

#include <gmock/gmock.h>

namespace tavik::test {
namespace {

using AutomationFactsTest = AutomationExchangeFixture;

constexpr auto kEventWait = std::chrono::seconds(10);

TEST_F(AutomationFactsTest, FactsCarryNameStageAndTagsButNoBareNumber) {
    sql("INSERT INTO people(id, display_name, stage, updated_at) VALUES"
        "('p_ana', 'Ana 2', 'booked', 1), ('p_num', '12345', 'new_lead', 1), ('p_wide', '\uFF11\uFF12', 'x', 1)");
    sql("INSERT INTO tags(id, label, updated_at) VALUES('t_vip', 'vip', 1), ('t_hot', 'hot', 1)");
    sql("INSERT INTO person_tags(person_id, tag_id, at) VALUES('p_ana', 't_vip', 1), ('p_ana', 't_hot', 1)");

    const json ana = AutomationSync::facts("p_ana", "ig_ana");
    EXPECT_EQ(ana["igsid"], "ig_ana");
    EXPECT_EQ(ana["name"], "Ana 2");
    EXPECT_EQ(ana["stage"], "booked");
    EXPECT_THAT(ana["tags"].get<std::vector<std::string>>(), ::testing::UnorderedElementsAre("vip", "hot"));
    EXPECT_EQ(AutomationSync::facts("p_num", "ig_num")["name"], "");
    EXPECT_EQ(AutomationSync::facts("p_wide", "ig_wide")["name"], "");  // full-width digits are digits too
    EXPECT_EQ(AutomationSync::facts("p_nobody", "ig_x"),
              (json{{"igsid", "ig_x"}, {"name", ""}, {"stage", ""}, {"tags", json::array()}}));
}

TEST_F(AutomationFactsTest, EveryLeadWithAnInstagramIdGoesUpFourHundredToARequest) {
    AutomationSync::pushAllFacts();
    EXPECT_EQ(gw.requestCount(), 0u);  // nobody to tell about: no request

    sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
        "INSERT INTO people(id, display_name, updated_at) SELECT 'p' || i, 'Lead ' || i, 1 FROM n");
    sql("INSERT INTO identities(id, person_id, kind, value, source, updated_at) "
        "SELECT 'i' || id, id, 'igsid', 'ig_' || id, 'test', 1 FROM people");
    // One of them has a second Instagram id: two facts, alike but for the id.
    sql("INSERT INTO identities(id, person_id, kind, value, source, updated_at) "
        "VALUES('i_second', 'p7', 'igsid', 'ig_p7_b', 'test', 1), ('i_mail', 'p8', 'email', 'a@b.c', 'test', 1)");
    gw.on("/automations/facts", [calls = 0](const GatewayRequest&) mutable {
        // The first chunk fails; the one after it still goes.
        return ++calls == 1 ? Reply::json({{"error", "busy"}}, 500) : Reply::json({{"ok", true}});
    });
    AutomationSync::pushAllFacts();
    const auto sent = bodies("/automations/facts");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]["facts"].size(), 400u);
    EXPECT_EQ(sent[1]["facts"].size(), 1u);
    std::vector<json> p7;
    for (const auto& body : sent)
        for (const auto& fact : body["facts"])
            if (fact["name"] == "Lead 7") p7.push_back(fact);
    ASSERT_EQ(p7.size(), 2u);
    EXPECT_NE(p7[0]["igsid"], p7[1]["igsid"]);
    EXPECT_EQ(p7[0]["stage"], p7[1]["stage"]);
}

TEST_F(AutomationFactsTest, EventsGoWithFreshFactsAndTheEngineSkipsTagAndStageEvents) {
    sql("INSERT INTO people(id, display_name, stage, updated_at) VALUES('p_lead', 'Lea', 'booked', 1), "
        "('p_bare', 'Bo', 'new_lead', 1)");
    sql("INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES"
        "('i1', 'p_lead', 'igsid', 'ig_low', 0.5, 'test', 1), ('i2', 'p_lead', 'igsid', 'ig_high', 0.9, 'test', 1)");
    gw.on("/automations/fire", Reply::json({{"started", 2}}));
    const auto fired = [&](const std::function<void()>& send) {
        AutomationSync::resetForTesting();
        send();
        return eventually([] { return !AutomationSync::statusText("lastFire").empty(); }, kEventWait);
    };

    AutomationEngine::fire("tag_added", "vip", "p_lead", 0);
    AutomationEngine::fire("stage_changed", "booked", "p_lead", 0);
    ASSERT_TRUE(fired([] { AutomationEngine::fire("link_opened", "lnk_1", "p_lead", 0); }));
    EXPECT_EQ(AutomationSync::statusText("lastFire"), "link_opened \u2192 2 run(s)");
    ASSERT_TRUE(fired([] { AutomationSync::fire("payment", "", "p_lead", 4900); }));
    ASSERT_TRUE(fired([] { AutomationSync::fire("payment", "", "p_lead", -5); }));

    const auto events = bodies("/automations/fire");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["event"], "link_opened");
    EXPECT_EQ(events[0]["value"], "lnk_1");
    EXPECT_EQ(events[0]["igsid"], "ig_high");
    EXPECT_FALSE(events[0].contains("amountCents"));
    EXPECT_EQ(events[1]["amountCents"], 4900);
    EXPECT_FALSE(events[2].contains("amountCents"));
    // Each event is preceded by the lead's facts.
    const auto facts = bodies("/automations/facts");
    ASSERT_EQ(facts.size(), 3u);
    EXPECT_EQ(facts[0]["facts"], json::array({AutomationSync::facts("p_lead", "ig_high")}));

    ASSERT_TRUE(fired([] { AutomationSync::fire("link_opened", "", "p_bare", 0); }));
    EXPECT_EQ(AutomationSync::statusText("lastFire"), "link_opened: no Instagram id for p_bare");
    gw.on("/automations/fire", Reply::json({{"error", "nope"}}, 400));
    ASSERT_TRUE(fired([] { AutomationSync::fire("link_opened", "", "p_lead", 0); }));
    EXPECT_EQ(AutomationSync::statusText("lastFire"), "link_opened failed: 400 nope");
    EXPECT_EQ(bodies("/automations/fire").size(), 4u);
}

TEST_F(AutomationFactsTest, TheFirstTickSendsEverythingLaterOnesOnlyWhatIsFlagged) {
    readyAutomation("Welcome");
    sql("INSERT INTO people(id, display_name, updated_at) VALUES('p1', 'Lea', 1)");
    sql("INSERT INTO identities(id, person_id, kind, value, source, updated_at) "
        "VALUES('i1', 'p1', 'igsid', 'ig_1', 'test', 1)");
    AutomationSync::resetForTesting();  // nothing flagged
    const auto paths = [&] {
        std::vector<std::string> out;
        for (const auto& r : gw.requests()) out.push_back(r.path);
        gw.clearLog();
        return out;
    };

    AutomationSync::tick();
    EXPECT_THAT(paths(), ::testing::ElementsAre("/automations/put", "/automations/facts", "/automations/pull"));
    AutomationSync::tick();
    EXPECT_THAT(paths(), ::testing::ElementsAre("/automations/pull"));
    AutomationSync::pushSoon();
    AutomationSync::tick();
    EXPECT_THAT(paths(), ::testing::ElementsAre("/automations/put", "/automations/pull"));
    // A refused push leaves the flag up: the next tick tries again.
    leaveOut = 1;
    AutomationSync::pushSoon();
    AutomationSync::tick();
    AutomationSync::tick();
    EXPECT_THAT(paths(), ::testing::ElementsAre("/automations/put", "/automations/pull", "/automations/put",
                                                "/automations/pull"));

    // Without the permission: facts still go, nothing is pushed or pulled.
    AutomationSync::resetForTesting();
    signIn("setter");
    AutomationSync::tick();
    AutomationSync::pushSoon();
    AutomationSync::tick();
    EXPECT_THAT(paths(), ::testing::ElementsAre("/automations/facts"));
}

}  // namespace
}  // namespace tavik::test
