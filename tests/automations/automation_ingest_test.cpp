// What the engine's records leave in a real workspace database: runs tied to
// their lead, a sent step as the conversation's outbound message, the voice
// path that may only name a media file, effects on the lead, handoffs and
// their alerts, and misses and outcomes that never create a lead.
#include "automation_pull_fixture.h"

#include "core/automations/automation_ingest.h"
#include "core/automations/person_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace tavik::test {
namespace {

using nlohmann::json;

class AutomationIngestTest : public AutomationPullFixture {
protected:
    void SetUp() override {
        AutomationPullFixture::SetUp();
        lead("p1", "ig-1");
        AutomationSync::ingestRun({{"id", "r1"}, {"automationId", "auto_a"}, {"igsid", "ig-1"}});
    }
    static json step(const std::string& id, const std::string& outcome, json meta = json::object()) {
        return {{"id", id}, {"runId", "r1"}, {"nodeId", "n1"}, {"outcome", outcome}, {"meta", std::move(meta)}};
    }
};

TEST_F(AutomationIngestTest, ASentStepBecomesTheConversationsOutboundMessageOnce) {
    json sent =
        step("s1", "sent", {{"text", " Hi "}, {"buttons", {"Book", {{"title", "Later"}}, 3}}, {"voiceSeconds", 0}});
    sent["messageId"] = "mid.1";
    sent["at"] = 5000;
    EXPECT_EQ(AutomationSync::ingestStep(sent, false), std::nullopt);
    EXPECT_EQ(rows("SELECT thread_id, direction, actor_id, kind, body, automation_id, external_id, send_state, "
                   "delivered_at, sent_at, duration_ms, media_path, media_link FROM messages"),
              (Rows{{"t_p1", "out", "team_owner", "text", "Hi\n[button: Book]\n[button: Later]", "auto_a", "mid.1",
                     "sent", "5000.0", "5000.0", "NULL", "NULL", "NULL"}}));
    EXPECT_EQ(one("SELECT last_message_at FROM threads WHERE id = 't_p1'"), "5000.0");

    // Again, or an earlier step: nothing more, and the thread's time never goes back.
    EXPECT_EQ(AutomationSync::ingestStep(sent, false), std::nullopt);
    sent["id"] = "s2";
    sent["messageId"] = "mid.0";
    sent["at"] = 40;
    AutomationSync::ingestStep(sent, false);
    EXPECT_EQ(one("SELECT count(*) FROM messages"), "2");
    EXPECT_EQ(one("SELECT count(*) FROM messages WHERE external_id = 'mid.1'"), "1");
    EXPECT_EQ(one("SELECT last_message_at FROM threads WHERE id = 't_p1'"), "5000.0");
    EXPECT_EQ(one("SELECT count(*) FROM automation_steps"), "2");
}

TEST_F(AutomationIngestTest, AVoicePathIsKeptOnlyInsideTheMediaFolders) {
    const struct {
        json path;
        const char* stored;
    } cases[] = {
        {"ig-media/va_1.m4a", "ig-media/va_1.m4a"},
        {"avatars/x.jpg", "avatars/x.jpg"},
        {"/etc/passwd", "NULL"},
        {"../x", "NULL"},
        {"ig-media/../../x", "NULL"},
        {"ig-media/./x", "NULL"},
        {"ig-media//x", "NULL"},
        {"ig-media/", "NULL"},
        {"ig-media", "NULL"},
        {"va_1.m4a", "NULL"},
        {"Documents/va_1.m4a", "NULL"},
        {"ig-media\\..\\x", "NULL"},
        {"", "NULL"},
        {42, "NULL"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.dump());
        const std::string mid = "mid.v" + std::to_string(++n);
        json sent = step("s" + mid, "sent",
                         {{"audioUrl", "https://cdn.example.com/a.m4a"}, {"voicePath", c.path}, {"voiceSeconds", 2.5}});
        sent["messageId"] = mid;
        AutomationSync::ingestStep(sent, false);
        EXPECT_EQ(
            rows("SELECT kind, media_path, media_link, duration_ms FROM messages WHERE external_id = '" + mid + "'"),
            (Rows{{"voice", c.stored, "https://cdn.example.com/a.m4a", "2500"}}));
    }
}

TEST_F(AutomationIngestTest, RunsFillTheirLeadOnceKnownAndKeepTheirFirstFacts) {
    const auto run = [](const std::string& igsid, const std::string& state) {
        json r = {{"id", "r9"}, {"automationId", "auto_b"}, {"state", state}, {"startedAt", 10}};
        if (!igsid.empty()) r["igsid"] = igsid;
        return r;
    };
    AutomationSync::ingestRun(run("", "running"));
    EXPECT_EQ(rows("SELECT person_id, thread_id, igsid FROM automation_runs WHERE id = 'r9'"),
              (Rows{{"NULL", "NULL", ""}}));
    AutomationSync::ingestRun(run("ig-1", "running"));
    AutomationSync::ingestRun(run("", "done"));
    EXPECT_EQ(rows("SELECT person_id, thread_id, igsid, state, started_at FROM automation_runs WHERE id = 'r9'"),
              (Rows{{"p1", "t_p1", "", "done", "10.0"}}));

    // An unknown igsid on a run makes the lead; a run without ids is skipped.
    AutomationSync::ingestRun({{"id", "r10"}, {"automationId", "auto_b"}, {"igsid", "ig-new"}});
    AutomationSync::ingestRun({{"id", "r11"}});
    EXPECT_EQ(rows("SELECT p.stage, r.thread_id FROM automation_runs r JOIN people p ON p.id = r.person_id "
                   "WHERE r.id = 'r10'"),
              (Rows{{"new_conversation", "NULL"}}));
    EXPECT_EQ(one("SELECT count(*) FROM automation_runs WHERE id = 'r11'"), "0");
}

TEST_F(AutomationIngestTest, AStepOfAnUnknownRunFindsItsLeadOnlyThroughItsMeta) {
    json orphan = step("s1", "effect", {{"kind", "tag"}, {"tag", "vip"}});
    orphan["runId"] = "r-unknown";
    EXPECT_EQ(AutomationSync::ingestStep(orphan, false), std::nullopt);
    EXPECT_EQ(one("SELECT count(*) FROM automation_steps WHERE id = 's1'"), "1");
    EXPECT_EQ(one("SELECT count(*) FROM people"), "1");

    orphan["id"] = "s2";
    orphan["meta"]["igsid"] = "ig-77";
    EXPECT_EQ(AutomationSync::ingestStep(orphan, false), "s2");
    EXPECT_EQ(one("SELECT p.stage FROM people p JOIN person_tags t ON t.person_id = p.id"), "new_conversation");
}

TEST_F(AutomationIngestTest, EffectsOnTheLead) {
    sql("UPDATE people SET email = 'old@example.com' WHERE id = 'p1'");
    const struct {
        json effect;
        bool applied;
        const char* query;
        Rows expected;
    } cases[] = {
        {{{"kind", "tag"}, {"tag", "  hot lead \t"}, {"automation", "Welcome"}},
         true,
         "SELECT g.label, pt.why, pt.by FROM person_tags pt JOIN tags g ON g.id = pt.tag_id",
         {{"hot lead", "Welcome", "automation"}}},
        {{{"kind", "tag"}, {"tag", "   "}}, true, "SELECT count(*) FROM person_tags", {{"1"}}},
        {{{"kind", "untag"}, {"tag", "hot lead"}}, true, "SELECT count(*) FROM person_tags", {{"0"}}},
        {{{"kind", "collect"}, {"field", "Email"}, {"value", " a@b.co "}},
         true,
         "SELECT p.email, f.field, f.value FROM people p JOIN person_fields f ON f.person_id = p.id",
         {{"old@example.com", "email", "a@b.co"}}},
        {{{"kind", "collect"}, {"field", "phone"}, {"value", " 555 0101 "}},
         true,
         "SELECT phone FROM people",
         {{"555 0101"}}},
        {{{"kind", "collect"}, {"field", "Lead Score!"}, {"value", "9"}},
         true,
         "SELECT value FROM person_fields WHERE field = 'leadscore'",
         {{"9"}}},
        {{{"kind", "collect"}, {"field", "?!"}, {"value", "x"}}, false, "SELECT count(*) FROM person_fields", {{"2"}}},
        {{{"kind", "collect"}, {"field", "budget"}, {"value", "  "}},
         true,
         "SELECT count(*) FROM person_fields",
         {{"2"}}},
        {{{"kind", "wait"}}, true, "SELECT count(*) FROM person_fields", {{"2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.effect.dump());
        const auto before = lastSeq();
        EXPECT_EQ(AutomationSync::applyEffect(c.effect, "p1", "auto_a"), c.applied);
        EXPECT_EQ(rows(c.query), c.expected);
        if (!c.applied) EXPECT_TRUE(changesAfter(before).empty());
    }
}

TEST_F(AutomationIngestTest, NotifyTellsTheTeamOrRaisesAnAlertByItsChannel) {
    const struct {
        const char* via;
        bool alert;
    } cases[] = {{"ALERT ", true}, {"channel", false}, {"both", true}, {"", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.via);
        countAlerts();
        EXPECT_TRUE(AutomationSync::applyEffect({{"kind", "notify"}, {"text", "booked"}, {"via", c.via}}, "p1", "a"));
        EXPECT_EQ(alerted(), c.alert);
    }
    EXPECT_EQ(automation_ingest::notifyNote("Welcome", "Ana", "booked"), "\u2699\uFE0F **Welcome** \u2014 Ana: booked");
    EXPECT_EQ(automation_ingest::notifyNote("Welcome", "a lead", ""), "\u2699\uFE0F **Welcome** ran for a lead.");
    EXPECT_EQ(automation_ingest::notifyAlert("Ana", "booked"), "Ana: booked");
    EXPECT_EQ(automation_ingest::notifyAlert("Ana", ""), "Ana");
    EXPECT_EQ(automation_ingest::leadName("p1"), "a lead");  // no live inbox
}

TEST_F(AutomationIngestTest, HandoffsAreAcknowledgedAndAlertedWhileFresh) {
    json waiting = step("s1", "waiting", {{"kind", "handoff"}, {"hours", 2.9}});
    countAlerts();
    EXPECT_EQ(AutomationSync::ingestStep(waiting, false), "s1");
    EXPECT_TRUE(alerted());
    EXPECT_EQ(automation_ingest::handoffNote("auto_a", "Ana", 2),
              "\u270B **auto_a** handed Ana to you \u2014 it resumes after 2h of quiet.");

    // Already applied by the engine, or not a handoff: nothing to do here.
    for (json other : {step("s2", "waiting", {{"kind", "handoff"}}), step("s3", "waiting", {{"kind", "delay"}})}) {
        if (other["id"] == "s2") other["appliedAt"] = kNow - 5;
        countAlerts();
        EXPECT_EQ(AutomationSync::ingestStep(other, false), std::nullopt);
        EXPECT_FALSE(alerted());
    }

    // When the server applies: only an alert, and only for a recent step.
    const struct {
        double age;
        json meta;
        bool alert;
    } cases[] = {
        {899, {{"kind", "handoff"}}, true},
        {900, {{"kind", "handoff"}}, false},
        {10, {{"kind", "notify"}, {"via", "alert"}}, true},
        {10, {{"kind", "notify"}, {"via", "channel"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.meta.dump() + " " + std::to_string(c.age));
        json applied = step("s4", c.meta["kind"] == "handoff" ? "waiting" : "effect", c.meta);
        applied["at"] = kNow - c.age;
        applied["appliedAt"] = kNow - c.age;
        countAlerts();
        EXPECT_EQ(AutomationSync::ingestStep(applied, true), std::nullopt);
        EXPECT_EQ(alerted(), c.alert);
    }
}

TEST_F(AutomationIngestTest, MissesAndOutcomesAreKeptOnceAndNeverMakeALead) {
    AutomationSync::ingestMiss({{"id", "m1"}, {"igsid", "ig-1"}, {"text", "price?"}, {"reason", "no_rule"}, {"at", 7}});
    AutomationSync::ingestMiss({{"id", "m1"}, {"igsid", "ig-1"}, {"text", "changed"}});
    AutomationSync::ingestMiss({{"id", "m2"}, {"igsid", "ig-stranger"}, {"text", "hi"}, {"surface", "comment"}});
    EXPECT_EQ(rows("SELECT id, person_id, thread_id, text, surface, reason, at FROM automation_misses ORDER BY id"),
              (Rows{{"m1", "p1", "t_p1", "price?", "dm", "no_rule", "7.0"},
                    {"m2", "NULL", "NULL", "hi", "comment", "", "1700000000.0"}}));

    AutomationSync::ingestOutcome({{"id", "o1"}, {"igsid", "ig-1"}, {"kind", "booked"}, {"amountCents", 4999}});
    AutomationSync::ingestOutcome({{"id", "o2"}, {"igsid", "ig-server"}, {"amountCents", 49.99}, {"runId", "r1"}});
    AutomationSync::ingestOutcome({{"id", "o3"}, {"amountCents", 18446744073709551615u}});
    AutomationSync::ingestOutcome({{"id", "o1"}, {"amountCents", 1}});
    EXPECT_EQ(rows("SELECT id, person_id, igsid, kind, amount_cents, run_id FROM automation_outcomes ORDER BY id"),
              (Rows{{"o1", "p1", "ig-1", "booked", "4999", ""},
                    {"o2", "NULL", "ig-server", "", "0", "r1"},
                    {"o3", "NULL", "", "", "0", ""}}));
    EXPECT_EQ(one("SELECT count(*) FROM people"), "1");
}

TEST(PersonFieldsKey, KeepsLowerCaseLettersDigitsAndUnderscores) {
    EXPECT_EQ(PersonFields::key("Lead Score"), "leadscore");
    EXPECT_EQ(PersonFields::key("budget_2025!"), "budget_2025");
    EXPECT_EQ(PersonFields::key("Ünïcode Näme"), "ünïcodenäme");
    EXPECT_EQ(PersonFields::key("?! -"), "");
}

}  // namespace
}  // namespace tavik::test
