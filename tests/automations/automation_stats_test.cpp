// The figures over engine runs and steps: totals with test people left out,
// this month's share from its first local moment, per-step counters, split
// measurements, and promoting a test's clear winner.
#include "automation_store_fixture.h"

#include "core/health/health_log.h"
#include "core/leads/attribution_cache.h"
#include "core/leads/link_window.h"

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tavik::test {
namespace {

using ::testing::Each;
using ::testing::IsSubsetOf;
using ::testing::Not;
using VS = AutomationStore::VariantStat;

class AutomationStatsTest : public AutomationStoreFixture {
protected:
    void SetUp() override {
        AutomationStoreFixture::SetUp();
        AttributionCache::resetForTesting();
    }
    void TearDown() override {
        AttributionCache::resetForTesting();
        AutomationStoreFixture::TearDown();
    }

    static std::string q(const std::string& text) { return "'" + text + "'"; }
    static std::string orNull(const std::string& text) { return text.empty() ? "NULL" : q(text); }

    void person(const std::string& id, const std::string& name, const std::string& handle = "") {
        sql("INSERT INTO people(id, display_name, handle, updated_at) VALUES(" + q(id) + "," + q(name) + "," +
            orNull(handle) + ",1)");
    }
    void automation(const std::string& id, double createdAt = 1, bool archived = false, bool armed = false) {
        sql("INSERT INTO automations(id, name, trigger_kind, armed, archived, created_at, updated_at) VALUES(" + q(id) +
            ",'N','dm_keyword'," + (armed ? "1" : "0") + "," + (archived ? "1" : "0") + "," +
            std::to_string(createdAt) + ",1)");
    }
    void node(const std::string& id, const std::string& automationId, const std::string& kind,
              const AutomationMap& config, int position = 0) {
        sql("INSERT INTO automation_nodes(id, automation_id, kind, config_json, position, created_at, updated_at) "
            "VALUES(" +
            q(id) + "," + q(automationId) + "," + q(kind) + "," + q(automationMapText(config)) + "," +
            std::to_string(position) + ",1,1)");
    }
    void run(const std::string& id, const std::string& automationId, const std::string& personId,
             const std::string& state = "done", double startedAt = 1, const std::string& skipReason = "",
             const std::string& lastNode = "") {
        sql("INSERT INTO automation_runs(id, automation_id, person_id, state, skip_reason, last_node_id, started_at, "
            "updated_at) VALUES(" +
            q(id) + "," + q(automationId) + "," + orNull(personId) + "," + q(state) + "," + orNull(skipReason) + "," +
            orNull(lastNode) + "," + std::to_string(startedAt) + ",1)");
    }
    void step(const std::string& id, const std::string& runId, const std::string& nodeId, const std::string& outcome,
              double at = 1, const std::string& messageId = "", const std::string& meta = "") {
        sql("INSERT INTO automation_steps(id, run_id, node_id, outcome, message_id, at, meta_json) VALUES(" + q(id) +
            "," + q(runId) + "," + q(nodeId) + "," + q(outcome) + "," + orNull(messageId) + "," + std::to_string(at) +
            "," + orNull(meta) + ")");
    }
    std::size_t notesSaying(const std::string& message) {
        const auto entries = HealthLog::shared().entries();
        return std::count_if(entries.begin(), entries.end(),
                             [&](const HealthLog::Entry& e) { return e.message == message; });
    }
    AutomationMap configOf(const std::string& nodeId) {
        return automationMap(
            one("SELECT config_json FROM "
                "automation_nodes WHERE id = " +
                q(nodeId)));
    }
};

TEST_F(AutomationStatsTest, TotalsCountReachedPeopleAndLeaveTestPeopleToTallyAndCards) {
    person("p1", "Ana");
    person("p2", "Ben");
    person("p3", "Cy");
    person("p_test", "Us", "@TavikApp");
    automation("auto_a");
    run("r1", "auto_a", "p1");
    run("r2", "auto_a", "p1", "running");  // the same person twice is one contact
    run("r3", "auto_a", "p2", "skipped");  // a skipped run reached nobody
    run("r4", "auto_a", "p3", "failed");
    run("r5", "auto_a", "");  // no person: a run, but no contact
    run("r6", "auto_a", "p_test");
    step("s1", "r1", "n1", "sent");
    step("s2", "r2", "n1", "sent");
    step("s3", "r1", "n1", "failed");
    step("s4", "r6", "n1", "sent");
    step("s5", "r6", "n1", "failed");
    run("r_other", "auto_b", "p2");

    const std::size_t notesBefore = notesSaying(AttributionCache::kNoAttributionNote);
    auto stats = store.stats();
    EXPECT_EQ(stats["auto_a"], (AutomationStore::Stats{.contacts = 1, .messages = 2, .runs = 5, .failed = 1}));
    EXPECT_EQ(stats["auto_b"], (AutomationStore::Stats{.contacts = 1, .runs = 1}));
    EXPECT_EQ(stats.size(), 2u);
    // Without link attribution bookings and revenue are 0, and the health log
    // says why, once.
    store.stats();
    EXPECT_EQ(notesSaying(AttributionCache::kNoAttributionNote), notesBefore + 1);

    EXPECT_EQ(store.tally("auto_a"),
              (std::map<std::string, std::int64_t>{{"done", 3}, {"failed", 1}, {"running", 1}, {"skipped", 1}}));
    const auto cards = store.cardStats("auto_a");
    ASSERT_EQ(cards.count("n1"), 1u);
    EXPECT_EQ(cards.at("n1").sent, 3);
    EXPECT_EQ(cards.at("n1").failed, 2);

    // Only the dollar entry of a revenue counts; an automation known only to
    // the report gets an entry.
    AttributionReport report;
    report.automations = {{"auto_a", 3, {{"USD", 12'000}, {"EUR", 500}}, {}}, {"auto_eur", 2, {{"EUR", 9'000}}, {}}};
    AttributionCache::installForTesting(0, LinkWindow::kAllEnd, report);
    stats = store.stats();
    EXPECT_EQ(stats["auto_a"].converted, 3);
    EXPECT_EQ(stats["auto_a"].revenueCents, 12'000);
    EXPECT_EQ(stats["auto_eur"], (AutomationStore::Stats{.converted = 2, .revenueCents = 0}));
}

TEST_F(AutomationStatsTest, SummaryCountsThisMonthFromItsFirstLocalMoment) {
    // The first moment of this month in the user's zone (the window's own
    // zone arithmetic is tested with the windows).
    const LinkWindow::Bounds month = LinkWindow(LinkWindow::month).bounds(clock.now());
    const double monthStart = month.from;
    clock.set(monthStart);
    person("p1", "Ana");
    person("p2", "Ben");
    person("p_test", "Us", "tavikapp");
    automation("auto_old", monthStart - 1, false, true);
    automation("auto_new", monthStart);
    automation("auto_gone", monthStart + 5, true, true);
    run("r1", "auto_old", "p1", "done", monthStart - 10);
    run("r2", "auto_gone", "p2", "running", monthStart);
    run("r3", "auto_new", "p_test", "done", monthStart);
    run("r4", "auto_new", "p1", "skipped", monthStart + 1);
    step("s1", "r1", "n", "sent", monthStart - 10);
    step("s2", "r2", "n", "sent", monthStart);
    step("s3", "r3", "n", "sent", monthStart);      // a test person's
    step("s4", "r_gone", "n", "sent", monthStart);  // its run is gone: still counted
    step("s5", "r2", "n", "failed", monthStart);

    AutomationStore::Summary expected{
        .total = 2, .totalNew = 1, .active = 1, .contacts = 2, .contactsNew = 1, .messages = 3, .messagesNew = 2};
    EXPECT_EQ(store.summary(), expected);

    AttributionReport all;
    all.automationTotal.revenue = {{"USD", 5'000}, {"EUR", 100}};
    AttributionReport march;
    march.automationTotal.revenue = {{"USD", 700}};
    AttributionCache::installForTesting(0, LinkWindow::kAllEnd, all);
    AttributionCache::installForTesting(monthStart, month.to, march);
    expected.revenueCents = 5'000;
    expected.revenueCentsNew = 700;
    EXPECT_EQ(store.summary(), expected);
}

TEST_F(AutomationStatsTest, CardStatsCountEachStepsSendsReceiptsClicksRepliesAndWaiters) {
    automation("auto_a");
    person("p_test", "Us", "tavikapp");
    run("r1", "auto_a", "p_test");  // test people count on the cards
    // n1: 10 sent (5 with a delivery receipt, 3 of those read), 2 failed.
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        step("sent" + n, "r1", "n1", "sent", i, "mid" + n);
        if (i < 5)
            sql("INSERT INTO messages(id, thread_id, external_id, direction, kind, sent_at, delivered_at, read_at, "
                "updated_at) VALUES('m" +
                n + "','t','mid" + n + "','out','text',1,2," + (i < 3 ? "3" : "NULL") + ",1)");
    }
    step("f1", "r1", "n1", "failed");
    step("f2", "r1", "n1", "failed");
    step("q1", "r1", "n1", "queued");
    // Two clicks on a link of one sent message, one on another's.
    sql("INSERT INTO link_sends(id, link_id, person_id, slug, message_id, sent_at) VALUES"
        "('ls1','l','p','s1','mid0',1), ('ls2','l','p','s2','mid1',1)");
    sql("INSERT INTO link_clicks(id, link_id, link_send_id, at) VALUES"
        "('c1','l','ls1',1), ('c2','l','ls1',2), ('c3','l','ls2',3), ('c4','l',NULL,4)");
    // n2: answers keyed by reply id, else by their text.
    step("a1", "r1", "n2", "answered", 1, "", R"({"replyId":"","reply":"Yes"})");
    step("a2", "r1", "n2", "answered", 1, "", R"({"reply":"Yes"})");
    step("a3", "r1", "n2", "answered", 1, "", R"({"replyId":"r_no","reply":"No"})");
    step("a4", "r1", "n2", "answered", 1, "", R"({"other":"x"})");
    step("a5", "r1", "n2", "answered", 1, "", "not json");
    // A step of a node that no longer exists keeps its old id.
    step("g1", "r1", "n_gone", "sent");

    // Eight people wait at n3, one of them without a people row.
    const std::vector<std::string> names = {"Ana", "Ben", "Cy", "Dee", "Eve", "Fay", "Gus"};
    for (std::size_t i = 0; i < names.size(); ++i) person("w" + std::to_string(i), names[i]);
    for (std::size_t i = 0; i < 8; ++i)
        run("wr" + std::to_string(i), "auto_a", "w" + std::to_string(i), "running", 1, "", "n3");
    run("done_at_n3", "auto_a", "w0", "done", 1, "", "n3");
    run("elsewhere", "auto_b", "w1", "running", 1, "", "n3");

    const auto cards = store.cardStats("auto_a");
    AutomationStore::CardStats n1{.sent = 10, .failed = 2, .delivered = 8, .opened = 3, .clicked = 3};
    EXPECT_EQ(cards.at("n1"), n1);
    EXPECT_EQ(cards.at("n2").replies, (std::map<std::string, std::int64_t>{{"Yes", 2}, {"r_no", 1}}));
    EXPECT_EQ(cards.at("n_gone").sent, 1);
    const auto& n3 = cards.at("n3");
    EXPECT_EQ(n3.here, 8);
    EXPECT_EQ(n3.hereNames.size(), 6u);
    EXPECT_THAT(n3.hereNames, Each(Not("")));
    EXPECT_THAT(n3.hereNames, IsSubsetOf(names));
    EXPECT_EQ(cards.size(), 4u);
    EXPECT_TRUE(store.cardStats("auto_none").empty());
}

TEST_F(AutomationStatsTest, VariantStatsMeasureEachArmByTheFirstVariantItsRunCarries) {
    run("r1", "auto_a", "p1", "done", 1, "replied");
    step("r1a", "r1", "n", "sent", 1, "", R"({"variant":"B"})");
    run("r2", "auto_a", "p2");
    step("r2a", "r2", "n", "evaluated", 1, "", "broken");
    step("r2b", "r2", "n", "sent", 2, "", R"({"other":1})");
    step("r2c", "r2", "n", "sent", 3, "", R"({"variant":"A"})");
    step("r2d", "r2", "n", "sent", 4, "", R"({"variant":"B"})");  // a later step does not move the run
    run("r3", "auto_a", "p3", "skipped", 1, "replied");
    step("r3a", "r3", "n", "sent", 1, "", R"({"variant":"A"})");
    run("r4", "auto_a", "p4");  // no variant: not part of the test
    step("r4a", "r4", "n", "sent", 1, "", R"({"reply":"x"})");
    run("r5", "auto_b", "p1", "done", 1, "replied");
    step("r5a", "r5", "n", "sent", 1, "", R"({"variant":"A"})");

    AutomationStore::VariantStats expected{
        {"auto_a", {{"A", 2, 1, 0, 0}, {"B", 1, 1, 0, 0}}},
        {"auto_b", {{"A", 1, 1, 0, 0}}},
    };
    EXPECT_EQ(store.variantStats(), expected);

    // An arm the report knows but no run measured is listed with no runs.
    AttributionReport report;
    report.automations = {{"auto_a", 4, {}, {{"B", 3, {{"USD", 900}, {"EUR", 5}}, {}}, {"C", 1, {{"EUR", 70}}, {}}}}};
    AttributionCache::installForTesting(0, LinkWindow::kAllEnd, report);
    expected["auto_a"] = {{"A", 2, 1, 0, 0}, {"B", 1, 1, 3, 900}, {"C", 0, 0, 1, 0}};
    EXPECT_EQ(store.variantStats(), expected);
}

TEST_F(AutomationStatsTest, ASeededSplitWithAClearLeadPromotesItsWinner) {
    automation("auto_a");
    node("n_split", "auto_a", "split", {{"autoPromote", "1"}, {"arms", R"([{"share":50},{"share":50}])"}});
    for (int i = 0; i < 40; ++i) {
        const bool a = i < 20;
        const std::string id = "r" + std::to_string(i);
        // 6 of A's 20 runs got a reply, 4 of B's.
        const bool replied = a ? i < 6 : i < 24;
        run(id, "auto_a", "p" + std::to_string(i), "done", 1, replied ? "replied" : "");
        step(id + "s", id, "n_split", "sent", 1, "", std::string(R"({"variant":")") + (a ? "A" : "B") + "\"}");
    }
    clock.set(1'700'000'123.25);
    const std::int64_t seq = lastSeq();
    const int pushesBefore = pushes;

    EXPECT_TRUE(store.promoteWinners(store.variantStats()));
    const auto config = configOf("n_split");
    EXPECT_EQ(nlohmann::json::parse(config.at("arms")), nlohmann::json::parse(R"([{"share":100},{"share":0}])"));
    EXPECT_EQ(config.at("promoted"), "A");
    EXPECT_EQ(config.at("promotedAt"), "1700000123.25");
    EXPECT_EQ(config.at("autoPromote"), "1");
    // An ordinary config write: logged, and the definition goes out.
    EXPECT_EQ(changesAfter(seq), (Rows{{"automation_nodes", "n_split", "update"}}));
    EXPECT_EQ(pushes, pushesBefore + 1);

    // Once promoted, a step is never looked at again.
    EXPECT_FALSE(store.promoteWinners(store.variantStats()));
}

TEST_F(AutomationStatsTest, PromotionNeedsTwelveRunsAClearLeadAndSomeEvidence) {
    struct Case {
        std::string why;
        std::string kind;
        AutomationMap config;
        std::vector<VS> arms;
        // What promotion sets; empty: the step stays as it was.
        AutomationMap promoted;
        bool archived = false;
    };
    const AutomationMap split{{"autoPromote", "1"}};
    const auto splitOf = [&](const char* arms) {
        AutomationMap c = split;
        c["arms"] = arms;
        return c;
    };
    const AutomationMap message{{"autoPromote", "1"}, {"text", "Hi"}, {"textB", "Hello"}};
    const std::vector<Case> cases = {
        {"split 6 vs 4 replies",
         "split",
         split,
         {{"A", 20, 6}, {"B", 20, 4}},
         {{"promoted", "A"}, {"arms", R"([{"share":100},{"share":0}])"}}},
        {"split 5 vs 4 replies", "split", split, {{"A", 20, 5}, {"B", 20, 4}}, {}},
        {"split exactly 1.3 times ahead",
         "split",
         split,
         {{"A", 20, 10}, {"B", 20, 13}},
         {{"promoted", "B"}, {"arms", R"([{"share":0},{"share":100}])"}}},
        {"split arm with 11 runs", "split", split, {{"A", 12, 9}, {"B", 11, 1}}, {}},
        {"split arm never measured", "split", split, {{"A", 30, 9}}, {}},
        {"split all at rate 0", "split", split, {{"A", 20, 0}, {"B", 20, 0}}, {}},
        {"split two share the best rate",
         "split",
         splitOf(R"([{"share":34},{"share":33},{"share":33}])"),
         {{"A", 20, 8}, {"B", 20, 2}, {"C", 20, 8}},
         {}},
        {"split middle arm wins",
         "split",
         splitOf(R"([{"share":34},{"share":33},{"share":33}])"),
         {{"A", 20, 2}, {"B", 20, 10}, {"C", 20, 3}},
         {{"promoted", "B"}, {"arms", R"([{"share":0},{"share":100},{"share":0}])"}}},
        {"split conversions outrank replies",
         "split",
         split,
         {{"A", 20, 10, 1}, {"B", 20, 0, 5}},
         {{"promoted", "B"}, {"arms", R"([{"share":0},{"share":100}])"}}},
        {"split of one arm", "split", splitOf(R"([{"share":100}])"), {{"A", 40, 9}}, {}},
        {"split past six arms",
         "split",
         splitOf(R"([{"share":10},{"share":10},{"share":10},{"share":10},{"share":10},{"share":10},{"share":40}])"),
         {{"A", 20, 9}, {"B", 20, 0}, {"C", 20, 0}, {"D", 20, 0}, {"E", 20, 0}, {"F", 20, 0}},
         {}},
        {"split without auto-promotion", "split", {{"autoPromote", "0"}}, {{"A", 20, 9}, {"B", 20, 0}}, {}},
        {"split already promoted",
         "split",
         {{"autoPromote", "1"}, {"promoted", "B"}},
         {{"A", 20, 9}, {"B", 20, 0}},
         {}},
        {"split in an archived automation", "split", split, {{"A", 20, 9}, {"B", 20, 0}}, {}, true},
        {"message A leads", "message", message, {{"A", 20, 6}, {"B", 20, 4}}, {{"promoted", "A"}, {"splitB", "0"}}},
        {"message B leads", "message", message, {{"A", 12, 1}, {"B", 12, 6}}, {{"promoted", "B"}, {"splitB", "100"}}},
        // Neither version got anything: no evidence, no winner.
        {"message without evidence", "message", message, {{"A", 12, 0}, {"B", 12, 0}}, {}},
        {"message too close", "message", message, {{"A", 20, 5}, {"B", 20, 4}}, {}},
        {"message B with 11 runs", "message", message, {{"A", 20, 0}, {"B", 11, 9}}, {}},
        {"message without B measured", "message", message, {{"A", 20, 9}}, {}},
        {"message without a B text",
         "message",
         {{"autoPromote", "1"}, {"textB", ""}},
         {{"A", 20, 9}, {"B", 20, 0}},
         {}},
        {"message already promoted",
         "message",
         {{"autoPromote", "1"}, {"textB", "x"}, {"promoted", "B"}},
         {{"A", 20, 9}, {"B", 20, 0}},
         {}},
    };
    AutomationStore::VariantStats measured;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string id = "auto_" + std::to_string(i);
        automation(id, static_cast<double>(i), cases[i].archived);
        node("node_" + std::to_string(i), id, cases[i].kind, cases[i].config);
        measured[id] = cases[i].arms;
    }

    EXPECT_TRUE(store.promoteWinners(measured));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.why);
        auto config = configOf("node_" + std::to_string(i));
        if (c.promoted.empty()) {
            EXPECT_EQ(config, c.config);
            continue;
        }
        EXPECT_EQ(config.at("promotedAt"), "1700000000.0");
        for (const auto& [key, value] : c.promoted) {
            if (key == "arms")
                EXPECT_EQ(nlohmann::json::parse(config.at(key)), nlohmann::json::parse(value));
            else
                EXPECT_EQ(config.at(key), value);
        }
    }
}

TEST_F(AutomationStatsTest, ARefusedPromotionIsTriedAgainNextTime) {
    automation("auto_a", 1, false, true);
    node("n", "auto_a", "message", {{"autoPromote", "1"}, {"textB", "B"}});
    const AutomationStore::VariantStats measured{{"auto_a", {{"A", 12, 1}, {"B", 12, 6}}}};
    gateOpen = false;
    EXPECT_FALSE(store.promoteWinners(measured));
    EXPECT_EQ(configOf("n").count("promoted"), 0u);
    gateOpen = true;
    EXPECT_TRUE(store.promoteWinners(measured));
    EXPECT_EQ(configOf("n").at("promoted"), "B");
}

}  // namespace
}  // namespace tavik::test
