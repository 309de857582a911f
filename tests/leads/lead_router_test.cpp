// Routing a new lead: the retries in virtual time, the assignment as an
// automation and the recorded decision, and every way it ends writing nothing.
#include "leads_fixture.h"

#include "core/leads/lead_router.h"
#include "core/team/team_store.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"
#include "support/eventually.h"

#include <mutex>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

class LeadRouterTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        exec(
            "INSERT INTO team(id, name, email, role, active, updated_at) VALUES"
            "('team_owner','Boss','','owner',1,1),('m1','Mia','','setter',1,1),"
            "('c1','Cal','','closer',1,1),('x1','Xen','','setter',0,1)");
        team_ = std::make_unique<TeamStore>(*db_, clock_);
        team_->load();
        queue_ = std::make_unique<SerialQueue>("test.route", clock_);
    }
    void TearDown() override {
        queue_.reset();
        MainThread::drain();
        team_.reset();
        LeadsTest::TearDown();
    }
    // Answers every routing request with `reply`, noting the clock's time.
    void answer(nlohmann::json reply) {
        gw().on("/team/route", [this, reply](const GatewayRequest&) {
            std::lock_guard lock(mutex_);
            asked_.push_back(clock_.now());
            return Reply::json(reply);
        });
    }
    std::vector<double> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }
    // Starts the routing and waits, in virtual time, for it to end.
    void route(const std::string& person) {
        bool done = false;
        LeadRouter::Env e;
        e.queue = queue_.get();
        e.team = team_.get();
        e.leads.emplace(env());
        e.done = [&done] { done = true; };
        const std::size_t before = gw().requestCount();
        LeadRouter::fromServer(person, "ig_" + person, std::move(e));
        for (std::size_t n = 1; !done; ++n) {
            ASSERT_TRUE(gw().waitForRequests(before + n, 5s)) << "request " << n;
            // The attempt has finished (and scheduled its retry) once the
            // queue takes other work.
            queue_->sync([] {});
            MainThread::drain();
            if (!done) clock_.advance(2);
        }
    }
    int decisions() { return rows("SELECT 1 FROM routing_decisions"); }

    std::unique_ptr<TeamStore> team_;
    std::unique_ptr<SerialQueue> queue_;
    std::mutex mutex_;
    std::vector<double> asked_;
};

TEST_F(LeadRouterTest, AReplyWithoutADecisionIsAskedFourTimesTwoSecondsApart) {
    lead("p1", "Pia", "pia");
    answer({{"decision", nullptr}});
    const double start = clock_.now();
    route("p1");
    EXPECT_EQ(asked(), (std::vector<double>{start, start + 2, start + 4, start + 6}));
    const auto sent = gw().requests("/team/route");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].json.value("igsid", ""), "ig_p1");
    EXPECT_FALSE(sent[0].json.contains("personId"));
    EXPECT_EQ(sent[0].json.value("token", ""), "tok-123");

    // No fifth request however long one waits, and nothing changed.
    clock_.advance(60);
    queue_->sync([] {});
    EXPECT_FALSE(gw().waitForRequests(5, 200ms));
    EXPECT_EQ(text("SELECT IFNULL(setter_id, 'NULL') FROM people WHERE id = 'p1'"), "NULL");
    EXPECT_EQ(decisions(), 0);
    EXPECT_EQ(rows("SELECT 1 FROM changes"), 0);
}

TEST_F(LeadRouterTest, ADecisionForALeadWithoutSetterAssignsAndRecordsIt) {
    lead("p1", "Pia", "pia");
    answer({{"decision",
             {{"memberId", "m1"}, {"memberName", "Not the roster's"}, {"ruleId", ""}, {"why", "Even split"}}}});
    route("p1");
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_EQ(text("SELECT setter_id FROM people WHERE id = 'p1'"), "m1");
    EXPECT_EQ(text("SELECT actor_id || '/' || actor_kind || '/' || title FROM events "
                   "WHERE id = 'assign_p1_setter_routed'"),
              "tavik/automation/Setter: Mia");
    EXPECT_EQ(text("SELECT person_id || '|' || slot || '|' || IFNULL(rule_id, 'NULL') || '|' || rule_name || '|' || "
                   "member_id || '|' || member_name || '|' || why || '|' || at FROM routing_decisions "
                   "WHERE id = 'route_p1_setter'"),
              "p1|setter|NULL||m1|Mia|Even split|1700000000.0");
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'routing_decisions' AND key = 'route_p1_setter' "
                   "AND op = 'insert'"),
              1);

    // Routed again after the setter was cleared: one row, the later decision.
    exec("UPDATE people SET setter_id = NULL WHERE id = 'p1'");
    answer({{"decision", {{"memberId", "m1"}, {"ruleId", "r9"}, {"ruleName", "Weekend"}, {"at", 1700000100}}}});
    route("p1");
    EXPECT_EQ(decisions(), 1);
    EXPECT_EQ(text("SELECT rule_id || '|' || rule_name || '|' || at FROM routing_decisions"),
              "r9|Weekend|1700000100.0");
}

TEST_F(LeadRouterTest, DecisionsThatEndWithoutAnAssignment) {
    struct Case {
        const char* name;
        nlohmann::json decision;
        const char* setterBefore;  // null: none
        const char* setterAfter;
        bool recorded;
    } cases[] = {
        {"a setter set meanwhile stays", {{"memberId", "m1"}}, "c1", "c1", false},
        {"an unknown member", {{"memberId", "zz"}}, nullptr, "NULL", false},
        {"an inactive member", {{"memberId", "x1"}}, nullptr, "NULL", false},
        {"no member id", {{"ruleId", "r1"}}, nullptr, "NULL", false},
        {"a member id of another type", {{"memberId", 7}}, nullptr, "NULL", false},
        // The roster refuses a closer in the setter slot; the decision is
        // still on record.
        {"a member who cannot hold the slot", {{"memberId", "c1"}}, nullptr, "NULL", true},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string person = "p" + std::to_string(++n);
        lead(person, "Lead", "lead" + std::to_string(n));
        if (c.setterBefore)
            exec("UPDATE people SET setter_id = '" + std::string(c.setterBefore) + "' WHERE id = '" + person + "'");
        gw().clearLog();
        answer({{"decision", c.decision}});
        route(person);
        EXPECT_EQ(gw().requests("/team/route").size(), 1u) << c.name;
        EXPECT_EQ(text("SELECT IFNULL(setter_id, 'NULL') FROM people WHERE id = '" + person + "'"), c.setterAfter)
            << c.name;
        EXPECT_EQ(rows("SELECT 1 FROM routing_decisions WHERE person_id = '" + person + "'"), c.recorded ? 1 : 0)
            << c.name;
    }
}

}  // namespace
}  // namespace tavik::test
