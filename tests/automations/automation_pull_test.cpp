// The engine pull against a loopback engine on a real workspace database:
// the cursor that only grows, paging and its cap, acknowledgement before the
// cursor moves, pages that fail or make no sense, taking a page twice, the
// order of a lead's runs, and the announcement on the main thread.
#include "automation_pull_fixture.h"

#include "core/messaging/inbox_model.h"
#include "core/team/team_store.h"
#include "core/util/notification_center.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

class AutomationPullTest : public AutomationPullFixture {
protected:
    // One of everything, for lead "p1" (igsid "ig-1").
    static json fullPage(std::int64_t seq) {
        return {{"runs", {{{"id", "r1"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}, {"startedAt", 10}}}},
                {"steps",
                 {{{"id", "s1"},
                   {"runId", "r1"},
                   {"nodeId", "n1"},
                   {"outcome", "sent"},
                   {"messageId", "mid.1"},
                   {"at", 500},
                   {"meta", {{"text", "Hi"}}}},
                  {{"id", "s2"}, {"runId", "r1"}, {"outcome", "effect"}, {"meta", {{"kind", "tag"}, {"tag", "vip"}}}}}},
                {"misses", {{{"id", "m1"}, {"igsid", "ig-1"}, {"text", "price?"}, {"reason", "no_rule"}}}},
                {"outcomes", {{{"id", "o1"}, {"igsid", "ig-1"}, {"kind", "booked"}, {"amountCents", 4999}}}},
                {"seq", seq}};
    }
    int heard(const char* name) {
        int count = 0;
        auto listening = NotificationCenter::defaultCenter().addObserver(name, [&](const auto&) { ++count; });
        MainThread::drain();
        return count;
    }
};

TEST_F(AutomationPullTest, FirstPullAsksFromZeroAndAnEmptyPageOnlyNotesItsCounts) {
    pages({json::object()});
    int changed = 0;
    auto listening =
        NotificationCenter::defaultCenter().addObserver("tavik.automations.changed", [&](const auto&) { ++changed; });
    AutomationSync::pull();
    MainThread::drain();

    const auto asked = bodies("/automations/pull");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0]["since"], 0);
    EXPECT_EQ(asked[0]["limit"], 300);
    EXPECT_EQ(asked[0]["token"], "tok-engine");
    EXPECT_EQ(AutomationSync::statusText("lastPull"), "0 runs \u00B7 0 steps \u00B7 0 misses \u00B7 0 outcomes");
    EXPECT_EQ(status("lastPullAt"), json(kNow).dump());
    EXPECT_EQ(status("seq"), "0");
    EXPECT_EQ(AutomationSync::statusText("state"), "running");
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(cursor(), "<none>");
    EXPECT_TRUE(bodies("/automations/ack").empty());
}

TEST_F(AutomationPullTest, MoreOnEveryAnswerStopsAfterTwentyRequests) {
    std::vector<json> answers;
    for (int i = 1; i <= 25; ++i) answers.push_back({{"more", true}, {"seq", i * 10}});
    pages(answers);
    AutomationSync::pull();

    const auto asked = bodies("/automations/pull");
    ASSERT_EQ(asked.size(), 20u);
    EXPECT_EQ(asked[0]["since"], 0);
    EXPECT_EQ(asked[19]["since"], 190);
    EXPECT_EQ(cursor(), "200");
}

TEST_F(AutomationPullTest, CursorOnlyGrows) {
    db.setMetaValue(AutomationSync::kCursorKey, "55");
    pages({{{"seq", 40}, {"more", true}}, {{"seq", 41}}});
    AutomationSync::pull();

    const auto asked = bodies("/automations/pull");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0]["since"], 55);
    EXPECT_EQ(asked[1]["since"], 55);
    EXPECT_EQ(cursor(), "55");
    EXPECT_EQ(status("seq"), "41");

    // A cursor that is not a number starts again from zero.
    db.setMetaValue(AutomationSync::kCursorKey, "12abc");
    gateway.clearLog();
    pages({{{"seq", 3}}});
    AutomationSync::pull();
    EXPECT_EQ(bodies("/automations/pull").at(0)["since"], 0);
    EXPECT_EQ(cursor(), "3");
}

TEST_F(AutomationPullTest, AppliedStepsAreAcknowledgedBeforeTheCursorMovesAndNeverWhenTheServerApplies) {
    lead("p1", "ig-1");
    json page = {{"runs", {{{"id", "r1"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}}}},
                 {"steps",
                  {{{"id", "s1"}, {"runId", "r1"}, {"outcome", "effect"}, {"meta", {{"kind", "tag"}, {"tag", "a"}}}},
                   {{"id", "s2"}, {"runId", "r1"}, {"outcome", "sent"}, {"messageId", "mid.2"}},
                   {{"id", "s3"}, {"runId", "r1"}, {"outcome", "effect"}, {"meta", {{"kind", "untag"}}}}}},
                 {"serverApplies", true},
                 {"seq", 7}};
    pages({page});
    AutomationSync::pull();
    EXPECT_TRUE(bodies("/automations/ack").empty());
    EXPECT_EQ(one("SELECT count(*) FROM automation_steps"), "3");
    EXPECT_EQ(one("SELECT count(*) FROM person_tags"), "0");
    EXPECT_EQ(one("SELECT count(*) FROM messages"), "0");

    // The same page left to this machine: the effects are acknowledged in
    // order (sent steps never are), even when the engine refuses the ack.
    page["serverApplies"] = false;
    page["seq"] = 9;
    std::optional<std::string> cursorAtAck;
    pages({page});
    gateway.on("/automations/ack", [&](const GatewayRequest&) {
        cursorAtAck = cursor();
        return Reply::json({{"error", "busy"}}, 503);
    });
    AutomationSync::pull();
    const auto acks = bodies("/automations/ack");
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0]["steps"], json({"s1", "s3"}));
    EXPECT_EQ(acks[0]["token"], "tok-engine");
    EXPECT_EQ(cursorAtAck, "7");
    EXPECT_EQ(cursor(), "9");
    EXPECT_EQ(one("SELECT count(*) FROM person_tags"), "1");
    EXPECT_EQ(one("SELECT count(*) FROM messages WHERE external_id = 'mid.2'"), "1");
}

TEST_F(AutomationPullTest, TakingAPageTwiceAddsNothing) {
    lead("p1", "ig-1");
    pages({fullPage(5)});
    AutomationSync::pull();
    const auto messagesAfterFirst = rows("SELECT id, external_id, body FROM messages");

    db.setMetaValue(AutomationSync::kCursorKey, "0");
    AutomationSync::pull();
    EXPECT_EQ(rows("SELECT id, external_id, body FROM messages"), messagesAfterFirst);
    ASSERT_EQ(messagesAfterFirst.size(), 1u);
    EXPECT_EQ(rows("SELECT (SELECT count(*) FROM automation_runs), (SELECT count(*) FROM automation_steps), "
                   "(SELECT count(*) FROM automation_misses), (SELECT count(*) FROM automation_outcomes), "
                   "(SELECT count(*) FROM person_tags)"),
              (Rows{{"1", "2", "1", "1", "1"}}));
    EXPECT_EQ(one("SELECT text FROM automation_misses"), "price?");
    EXPECT_EQ(one("SELECT amount_cents FROM automation_outcomes"), "4999");
    EXPECT_EQ(bodies("/automations/ack").size(), 2u);
}

TEST_F(AutomationPullTest, AFailedSecondPageKeepsTheFirstPage) {
    lead("p1", "ig-1");
    json first = fullPage(10);
    first["more"] = true;
    auto served = std::make_shared<std::atomic<int>>(0);
    gateway.on("/automations/pull", [first, served](const GatewayRequest&) {
        if (served->fetch_add(1) == 0) return Reply::json(first);
        return Reply::json({{"error", "engine down"}}, 500);
    });
    gateway.on("/automations/ack", Reply::json({{"ok", true}}));
    AutomationSync::pull();

    EXPECT_EQ(gateway.requests("/automations/pull").size(), 2u);
    EXPECT_EQ(AutomationSync::statusText("lastPull"), "failed: 500 engine down");
    EXPECT_EQ(cursor(), "10");
    EXPECT_EQ(status("seq"), "10");
    EXPECT_EQ(one("SELECT state FROM automation_runs WHERE id = 'r1'"), "running");
    EXPECT_EQ(one("SELECT count(*) FROM messages"), "1");
}

TEST_F(AutomationPullTest, AnOversizedPageFailsCleanly) {
    lead("p1", "ig-1");
    db.setMetaValue(AutomationSync::kCursorKey, "30");
    AutomationSync::setStatus("lastPull", "earlier");
    Reply huge;
    huge.fillerBytes = 50u * 1024u * 1024u;
    gateway.on("/automations/pull", huge);
    const auto before = dump();
    AutomationSync::pull();

    EXPECT_EQ(AutomationSync::statusText("lastPull").rfind("failed: ", 0), 0u)
        << AutomationSync::statusText("lastPull");
    EXPECT_EQ(dump(), before);
    EXPECT_EQ(heard("tavik.automations.changed"), 0);
}

TEST_F(AutomationPullTest, PagesThatMakeNoSenseChangeNoRowsAndKeepTheCursorRules) {
    db.setMetaValue(AutomationSync::kCursorKey, "20");
    const json cases[] = {
        json::array({1, 2, 3}),                                                 // not an object
        {{"runs", "r1"}, {"steps", 4}, {"misses", nullptr}, {"outcomes", {}}},  // not lists
        {{"runs", {{{"id", "r1"}, {"automationId", "a"}}, 7}}},                 // one element not an object
        {{"runs", {{{"automationId", "a"}}, {{"id", 5}, {"automationId", "a"}}}},
         {"steps", {{{"runId", "r1"}}, {{"id", "s1"}}, {{"id", "s2"}, {"runId", nullptr}}}},
         {"misses", {{{"text", "no id"}}}},
         {"outcomes", {{{"id", true}}}},
         {"seq", "99"},
         {"more", "true"}},
    };
    for (const auto& page : cases) {
        SCOPED_TRACE(page.dump());
        gateway.clearLog();
        pages({page});
        const auto before = dump();
        AutomationSync::pull();
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(gateway.requests("/automations/pull").size(), 1u);
        EXPECT_EQ(status("seq"), "20");
        EXPECT_EQ(AutomationSync::statusText("state"), "running");
    }
    EXPECT_EQ(AutomationSync::statusText("lastPull"), "2 runs \u00B7 3 steps \u00B7 1 misses \u00B7 1 outcomes");
}

TEST_F(AutomationPullTest, ANewRunBeforeTheOldRunsCloseKeepsBoth) {
    lead("p1", "ig-1");
    pages({{{"runs", {{{"id", "r1"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}}}}}});
    AutomationSync::pull();

    // The engine lists the lead's next run before the close of the first.
    pages({{{"runs",
             {{{"id", "r2"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}, {"state", "running"}},
              {{"id", "r1"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}, {"state", "done"}, {"endedAt", 50}}}}}});
    AutomationSync::pull();
    EXPECT_EQ(rows("SELECT id, state, person_id FROM automation_runs ORDER BY id"),
              (Rows{{"r1", "done", "p1"}, {"r2", "running", "p1"}}));
    EXPECT_TRUE(HealthLog::shared().entries().empty());

    // A third live run while the second still runs is refused, said so, and
    // the rest of the page goes on.
    pages({{{"runs", {{{"id", "r3"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}}}},
            {"misses", {{{"id", "m1"}, {"text", "hi"}}}},
            {"seq", 4}}});
    AutomationSync::pull();
    EXPECT_EQ(one("SELECT count(*) FROM automation_runs WHERE id = 'r3'"), "0");
    EXPECT_EQ(one("SELECT count(*) FROM automation_misses"), "1");
    EXPECT_EQ(cursor(), "4");
    const auto notes = HealthLog::shared().entries();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].subsystem, "automations");
    EXPECT_NE(notes[0].message.find("r3"), std::string::npos);
}

TEST_F(AutomationPullTest, APageWithRecordsIsAnnouncedOnceOnTheMainThreadAfterTheInboxReload) {
    TeamStore team(db, clock);
    auto inbox = std::make_unique<InboxModel>(InboxModel::Env{db, clock, team, nullptr, {}});
    for (int i = 0; i < 1000 && (MainThread::drain() > 0 || inbox->busy()); ++i)
        MainThread::waitForWork(std::chrono::milliseconds(5));
    ASSERT_FALSE(inbox->busy());

    pages({{{"misses", {{{"id", "m1"}, {"text", "price?"}}}}}});
    std::vector<bool> reloadingWhenHeard;
    auto listening = NotificationCenter::defaultCenter().addObserver(
        "tavik.automations.changed", [&](const auto&) { reloadingWhenHeard.push_back(inbox->busy()); });
    AutomationSync::pull();
    EXPECT_TRUE(reloadingWhenHeard.empty());
    MainThread::drain();
    EXPECT_EQ(reloadingWhenHeard, std::vector<bool>{true});

    // Without a live inbox the page is still announced.
    listening.cancel();
    inbox.reset();
    MainThread::drain();
    reloadingWhenHeard.clear();
    pages({{{"misses", {{{"id", "m2"}, {"text", "when?"}}}}}});
    AutomationSync::pull();
    EXPECT_EQ(heard("tavik.automations.changed"), 1);
}

TEST_F(AutomationPullTest, APageWithRunsPromotesAClearSplitWinnerAndPushesIt) {
    AutomationSync::configure({&db, &clock, &timers});
    sql("INSERT INTO automations(id, name, trigger_kind, armed, created_at, updated_at) "
        "VALUES('auto_a', 'Split', 'dm_keyword', 1, 1, 1)");
    sql("INSERT INTO automation_nodes(id, automation_id, kind, config_json, position, created_at, updated_at) "
        "VALUES('n_split', 'auto_a', 'split', '{\"autoPromote\":\"1\",\"arms\":\"[{\\\"share\\\":50},"
        "{\\\"share\\\":50}]\"}', 0, 1, 1)");
    // 20 runs on each arm: 6 replies on A, 4 on B.
    for (int i = 0; i < 40; ++i) {
        const bool a = i < 20;
        const int nth = a ? i : i - 20;
        const std::string run = "r" + std::to_string(i);
        sql("INSERT INTO automation_runs(id, automation_id, state, skip_reason, started_at, updated_at) VALUES('" +
            run + "', 'auto_a', 'done', " + (nth < (a ? 6 : 4) ? "'replied'" : "NULL") + ", 1, 1)");
        sql("INSERT INTO automation_steps(id, run_id, node_id, outcome, at, meta_json) VALUES('" + run + "s', '" + run +
            "', 'n_split', 'sent', 1, '{\"variant\":\"" + (a ? "A" : "B") + "\"}')");
    }
    gateway.on("/automations/put", [](const GatewayRequest& r) {
        return Reply::json({{"ok", true}, {"written", r.json["automations"].size()}});
    });
    pages({{{"runs", {{{"id", "r_new"}, {"automationId", "auto_a"}, {"state", "running"}, {"startedAt", 20}}}}}});
    AutomationSync::pull();
    EXPECT_EQ(automationMap(one("SELECT config_json FROM automation_nodes WHERE id = 'n_split'")).at("promoted"), "A");
    EXPECT_EQ(automationMap(one("SELECT config_json FROM automation_nodes WHERE id = 'n_split'")).at("arms"),
              R"([{"share":100},{"share":0}])");
    EXPECT_EQ(heard("tavik.automations.edited"), 1);
    // The promotion is a store write: its push goes out after the pause.
    MainThread::drain();
    timers.advance(1.5);
    AutomationSync::waitForPushes();
    const auto puts = bodies("/automations/put");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(puts[0]["automations"][0]["nodes"][0]["config"]["promoted"], "A");
}

}  // namespace
}  // namespace tavik::test
