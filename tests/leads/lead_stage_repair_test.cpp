#include "core/leads/lead_stage_repair.h"

#include "core/health/health_log.h"
#include "leads_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

constexpr double kSeen = 1'650'000'000;

std::string seenAt(double offset) { return std::to_string(kSeen + offset); }

class LeadStageRepairTest : public LeadsTest {
protected:
    // A person whose row was made at `kSeen`, at stage `stage` since `since`.
    void person(const std::string& id, const std::string& stage, double since, int deleted = 0) {
        exec("INSERT INTO people(id, display_name, stage, stage_since, first_seen_at, deleted, updated_at) VALUES('" +
             id + "','" + id + "','" + stage + "'," + seenAt(since) + "," + seenAt(0) + "," + std::to_string(deleted) +
             ",1)");
    }
    void stageEvent(const std::string& id, const std::string& person, const std::string& title,
                    const std::string& actor, double offset, const std::string& detail = "NULL") {
        exec("INSERT INTO events(id, person_id, kind, title, detail, actor_kind, occurred_at, updated_at) VALUES('" +
             id + "','" + person + "','stage','" + title + "'," + detail + ",'" + actor + "'," + seenAt(offset) +
             ",1)");
    }
    std::string stage(const std::string& person) {
        return text("SELECT stage FROM people WHERE id = '" + person + "'").value_or("?");
    }
};

TEST_F(LeadStageRepairTest, AnOpeningClassifiedWithinASecondBecomesItsSourceEvent) {
    for (const std::string p : {"o1", "o2", "o3"}) person(p, "spam", 0);
    stageEvent("e_o1_first", "o1", "new_lead", "system", 0);
    stageEvent("o1_spam", "o1", "spam", "automation", 0.4);
    stageEvent("e_o2_first", "o2", "new_lead", "system", 0);
    stageEvent("o2_spam", "o2", "spam", "automation", 1.5);
    stageEvent("e_o3_first", "o3", "new_lead", "system", 0);
    stageEvent("o3_auto", "o3", "automation", "automation", -0.5);

    EXPECT_EQ(LeadStageRepair::repairClassifiedOpenings(std::string("o3"), env()), 1);
    EXPECT_EQ(text("SELECT kind || '|' || title || '|' || detail FROM events WHERE id = 'e_o3_first'"),
              "source|Conversation started|Received an automated message on Instagram");
    EXPECT_EQ(text("SELECT kind FROM events WHERE id = 'e_o1_first'"), "stage");

    EXPECT_EQ(LeadStageRepair::repairClassifiedOpenings(std::nullopt, env()), 1);
    EXPECT_EQ(text("SELECT kind || '|' || title || '|' || detail FROM events WHERE id = 'e_o1_first'"),
              "source|Conversation started|Received a spam message on Instagram");
    EXPECT_EQ(text("SELECT kind || '|' || title FROM events WHERE id = 'e_o2_first'"), "stage|new_lead");
    EXPECT_EQ(LeadStageRepair::repairClassifiedOpenings(std::nullopt, env()), 0);
}

TEST_F(LeadStageRepairTest, ARebuiltLeadGetsItsEarlierStageBack) {
    person("q1", "new_lead", 0);  // rebuilt; its earlier stage had a reason
    stageEvent("q1a", "q1", "in_contact", "human", -500);
    stageEvent("q1b", "q1", "qualified", "ai", -100, "'Asked for prices'");
    person("q2", "new_lead", 0);  // rebuilt; no reason kept
    stageEvent("q2a", "q2", "qualified", "human", -100);
    person("q3", "new_lead", 5);  // moved since its row was made
    stageEvent("q3a", "q3", "qualified", "human", -100);
    person("q4", "new_lead", 0, 1);  // deleted
    stageEvent("q4a", "q4", "qualified", "human", -100);
    person("q5", "new_lead", 0);  // last earlier stage was new_lead
    stageEvent("q5a", "q5", "qualified", "human", -200);
    stageEvent("q5b", "q5", "new_lead", "system", -100);

    EXPECT_TRUE(LeadStageRepair::adoptPriorStage("q1", env()));
    EXPECT_EQ(stage("q1"), "qualified");
    EXPECT_EQ(text("SELECT detail FROM events WHERE person_id = 'q1' ORDER BY occurred_at DESC LIMIT 1"),
              "Asked for prices");
    EXPECT_FALSE(LeadStageRepair::adoptPriorStage("q1", env()));

    HealthLog::shared().clear("leads");
    LeadStageRepair::runAtLaunch(env());
    EXPECT_EQ(stage("q2"), "qualified");
    EXPECT_EQ(text("SELECT detail FROM events WHERE person_id = 'q2' ORDER BY occurred_at DESC LIMIT 1"),
              "restored \u2014 this lead was rebuilt and lost its stage");
    EXPECT_EQ(stage("q3"), "new_lead");
    EXPECT_EQ(stage("q4"), "new_lead");
    EXPECT_EQ(stage("q5"), "new_lead");
    const auto notes = HealthLog::shared().entries();
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.back().message, "restored the stage of 1 rebuilt lead");

    EXPECT_EQ(LeadStageRepair::sweep(env()), 0);
}

}  // namespace
}  // namespace tavik::test
