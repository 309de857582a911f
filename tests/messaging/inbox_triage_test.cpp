// The assistant's triage record: strict decoding, when a stored verdict
// still applies, its label and explanation, and the row order it gives.
#include "core/messaging/inbox_triage.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

constexpr double kTriageNow = 1'700'000'000;
constexpr double kTriageLastAt = 1'699'999'000;

json triageBody() {
    return {{"version", 1},
            {"source", "act_42"},
            {"lastAt", kTriageLastAt},
            {"stage", "in_contact"},
            {"reminder", 0},
            {"assessmentPending", false},
            {"attention", true},
            {"sales", true},
            {"automation", false},
            {"action", "reply"},
            {"reason", "They asked about the price."},
            {"intent", "pricing"},
            {"evidence", {"how much is it?"}},
            {"fit", "strong"},
            {"fitEvidence", {"I run a gym"}},
            {"fitCriterion", "owns a business"},
            {"profileReasons", {"Follows three coaches"}},
            {"rank", 250},
            {"waitingSince", 1'699'998'000.5},
            {"expiresAt", kTriageNow + 1}};
}

TEST(InboxTriage, DecodesOnlyTheCompleteStrictRecord) {
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"all 20 keys", [](json&) {}, true},
        {"an extra key is ignored", [](json& b) { b["note"] = "x"; }, true},
        {"version written as 1.0", [](json& b) { b["version"] = 1.0; }, true},
        {"rank written as 250.0", [](json& b) { b["rank"] = 250.0; }, true},
        {"times may be integers", [](json& b) { b["expiresAt"] = 1'700'000'001; }, true},
        {"empty lists", [](json& b) { b["evidence"] = json::array(); }, true},
        {"missing profileReasons", [](json& b) { b.erase("profileReasons"); }, false},
        {"null source", [](json& b) { b["source"] = nullptr; }, false},
        {"null list", [](json& b) { b["evidence"] = nullptr; }, false},
        {"rank 2.5", [](json& b) { b["rank"] = 2.5; }, false},
        {"version 1.5", [](json& b) { b["version"] = 1.5; }, false},
        {"rank past 64 bits", [](json& b) { b["rank"] = 1e19; }, false},
        {"version as text", [](json& b) { b["version"] = "1"; }, false},
        {"flag as number", [](json& b) { b["attention"] = 1; }, false},
        {"flag as text", [](json& b) { b["sales"] = "true"; }, false},
        {"time as text", [](json& b) { b["lastAt"] = "1699999000"; }, false},
        {"list with a number",
         [](json& b) {
             b["fitEvidence"] = {"a", 2};
         },
         false},
        {"list as text", [](json& b) { b["profileReasons"] = "x"; }, false},
        {"text as number", [](json& b) { b["action"] = 3; }, false},
    };
    for (const auto& c : cases) {
        json body = triageBody();
        c.change(body);
        EXPECT_EQ(InboxTriage::decode(body.dump()).has_value(), c.accepted) << c.name;
    }
    for (const std::string body : {"", "not json", "[1,2]", "null", "{}", "{\"version\":1"}) {
        EXPECT_FALSE(InboxTriage::decode(body)) << body;
    }
}

TEST(InboxTriage, EncodesTheSameRecordItDecodes) {
    const auto triage = InboxTriage::decode(triageBody().dump());
    ASSERT_TRUE(triage);
    EXPECT_EQ(triage->version, 1);
    EXPECT_EQ(triage->rank, 250);
    EXPECT_EQ(triage->waitingSince, 1'699'998'000.5);
    EXPECT_EQ(triage->evidence, std::vector<std::string>{"how much is it?"});
    EXPECT_EQ(triage->toJson(), triageBody());
    EXPECT_EQ(InboxTriage::fromJson(triage->toJson()), triage);
}

TEST(InboxTriage, CurrentOnlyWhileTheConversationIsUnchanged) {
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        std::optional<double> lastAt;
        std::string stage;
        std::optional<double> reminder;
        bool accepted;
    };
    const auto same = [](json&) {};
    const std::vector<Case> cases = {
        {"latest message 0.5 s away", same, kTriageLastAt + 0.5, "in_contact", std::nullopt, true},
        {"latest message exactly 1 s away", same, kTriageLastAt + 1.0, "in_contact", std::nullopt, false},
        {"latest message 1 s earlier", same, kTriageLastAt - 1.0, "in_contact", std::nullopt, false},
        {"expires now", [](json& b) { b["expiresAt"] = kTriageNow; }, kTriageLastAt, "in_contact", std::nullopt, false},
        {"version 2", [](json& b) { b["version"] = 2; }, kTriageLastAt, "in_contact", std::nullopt, false},
        {"stage moved", same, kTriageLastAt, "call_booked", std::nullopt, false},
        {"stage differs in case", same, kTriageLastAt, "In_contact", std::nullopt, false},
        {"reminder set since", same, kTriageLastAt, "in_contact", kTriageNow + 3600, false},
        {"same reminder", [](json& b) { b["reminder"] = kTriageNow + 3600; }, kTriageLastAt, "in_contact",
         kTriageNow + 3600, true},
        {"reminder moved", [](json& b) { b["reminder"] = kTriageNow + 3600; }, kTriageLastAt, "in_contact",
         kTriageNow + 7200, false},
        {"reminder cleared", [](json& b) { b["reminder"] = kTriageNow + 3600; }, kTriageLastAt, "in_contact",
         std::nullopt, false},
        {"no message, verdict near 0", [](json& b) { b["lastAt"] = 0.4; }, std::nullopt, "in_contact", std::nullopt,
         true},
        {"no message, verdict saw one", same, std::nullopt, "in_contact", std::nullopt, false},
    };
    for (const auto& c : cases) {
        json body = triageBody();
        c.change(body);
        EXPECT_EQ(InboxTriage::current(body.dump(), c.lastAt, c.stage, c.reminder, kTriageNow).has_value(), c.accepted)
            << c.name;
    }
    EXPECT_FALSE(InboxTriage::current("", kTriageLastAt, "in_contact", std::nullopt, kTriageNow));
}

TEST(InboxTriage, LabelFollowsActionAndPendingReview) {
    struct Case {
        std::string action;
        bool pending;
        bool attention;
        std::string label;
    };
    const std::vector<Case> cases = {
        {"reply", true, true, "Needs review"},
        {"reply", true, false, "Needs reply"},
        {"reply", false, true, "Needs reply"},
        {"followup", true, true, "Follow-up due"},
        {"delivery", true, true, "Delivery needs help"},
        {"automated", false, false, "Automation handled"},
        {"automated", true, true, "Needs review"},
        {"review", false, false, "Needs review"},
        {"wait", false, true, "Waiting for reply"},
        {"", false, false, "Waiting for reply"},
        {"", true, true, "Needs review"},
        {"Reply", false, false, "Waiting for reply"},
    };
    for (const auto& c : cases) {
        InboxTriage triage;
        triage.action = c.action;
        triage.assessmentPending = c.pending;
        triage.attention = c.attention;
        EXPECT_EQ(triage.label(), c.label) << c.action << " " << c.pending << c.attention;
    }
}

TEST(InboxTriage, ExplanationListsReasonEvidenceFitAndProfile) {
    auto triage = *InboxTriage::decode(triageBody().dump());
    EXPECT_EQ(triage.explanation(),
              "They asked about the price.\n\u201Chow much is it?\u201D\nBusiness fit: strong\n\u201CI run a "
              "gym\u201D\nFollows three coaches");

    InboxTriage unknown;
    unknown.reason = "Waiting on them.";
    unknown.fit = "unknown";
    EXPECT_EQ(unknown.explanation(), "Waiting on them.\nBusiness fit: not enough evidence");

    InboxTriage silent;  // an empty reason still takes the first line
    silent.fit = "weak";
    silent.profileReasons = {"", "Coach"};
    EXPECT_EQ(silent.explanation(), "\nBusiness fit: weak\n\nCoach");
}

TEST(InboxTriage, OrdersByRankThenLongestWaitThenRowID) {
    const auto record = [](std::int64_t rank, double waitingSince) {
        InboxTriage triage;
        triage.rank = rank;
        triage.waitingSince = waitingSince;
        return std::optional<InboxTriage>(triage);
    };
    const std::optional<InboxTriage> none;
    struct Case {
        const char* name;
        std::optional<InboxTriage> left, right;
        std::string leftID, rightID;
        bool before;
    };
    const std::vector<Case> cases = {
        {"300 before 110", record(300, 50), record(110, 10), "b", "a", true},
        {"110 before 50", record(110, 50), record(50, 10), "b", "a", true},
        {"50 after 300", record(50, 0), record(300, 0), "a", "b", false},
        {"none sorts as 110 / 0: tie on id", none, record(110, 0), "a", "b", true},
        {"none sorts as 110 / 0: tie on id, other way", record(110, 0), none, "b", "a", false},
        {"none below 111", none, record(111, 0), "a", "b", false},
        {"none above 109", none, record(109, 0), "b", "a", true},
        {"none waits longer than 110 since 5", none, record(110, 5), "b", "a", true},
        {"earlier wait first", record(200, 10), record(200, 20), "b", "a", true},
        {"later wait second", record(200, 20), record(200, 10), "a", "b", false},
        {"full tie: smaller id first", record(200, 10), record(200, 10), "a", "b", true},
        {"full tie: larger id second", record(200, 10), record(200, 10), "b", "a", false},
        {"equal ids are not ordered", record(200, 10), record(200, 10), "a", "a", false},
        {"both none: by id", none, none, "a", "b", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InboxTriage::before(c.left, c.right, c.leftID, c.rightID), c.before) << c.name;
    }
}

}  // namespace
}  // namespace tavik::test
