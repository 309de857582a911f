// The assignment policy and snapshot as JSON: defaults, strict decoding that
// fails as a whole and says where, and values the program does not know kept.
#include "core/leads/assignment_policy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace tavik {
namespace {

using nlohmann::json;

json plan(const std::string& mode = "percent") {
    return {{"mode", mode},
            {"fallback", "owner"},
            {"members",
             {{{"id", "m1"},
               {"share", 60},
               {"paused", false},
               {"locked", true},
               {"capacity", 20},
               {"min", 0},
               {"max", 100}},
              {{"id", "m2"},
               {"share", 40},
               {"paused", true},
               {"locked", false},
               {"capacity", 5},
               {"min", 10},
               {"max", 90}}}},
            {"rules", {{{"id", "R1"}, {"source", "comment"}, {"keyword", "price"}, {"target", "m2"}}}},
            {"growth", {{"mode", "recommend"}, {"minSample", 20}, {"maxStep", 5}}}};
}

json snapshot() {
    return {{"configured", true},
            {"policy", {{"version", 7}, {"updatedAt", 1700000123.5}, {"setter", plan()}, {"closer", plan("even")}}},
            {"team",
             {{{"id", "m1"}, {"name", "Ann"}, {"role", "owner"}}, {{"id", "m2"}, {"name", "Bo"}, {"role", "setter"}}}},
            {"loads", {{"setter", {{"m1", 3}, {"m2", 0}}}, {"closer", json::object()}}},
            {"evidence", {{"setter", {{{"id", "m1"}, {"sample", 30}, {"wins", 9}, {"rate", 0.3}}}}}},
            {"recommendations",
             {{"setter",
               {{"from", "m1"},
                {"to", "m2"},
                {"points", 5},
                {"reason", "Bo books more"},
                {"shares", {{"m1", 55}, {"m2", 45}}}}},
              {"closer", nullptr}}}};
}

TEST(AssignmentPolicyTest, ANewPolicyEncodesTheDefaults) {
    const json defaultPlan = {{"mode", "percent"},
                              {"fallback", "owner"},
                              {"members", json::array()},
                              {"rules", json::array()},
                              {"growth", {{"mode", "off"}, {"minSample", 20}, {"maxStep", 5}}}};
    const json encoded = AssignmentPolicy{}.toJson();
    EXPECT_EQ(encoded, (json{{"version", 1}, {"updatedAt", 0.0}, {"setter", defaultPlan}, {"closer", defaultPlan}}));
    EXPECT_TRUE(encoded["version"].is_number_integer());

    EXPECT_EQ(AssignmentMember::forTeammate("m9").toJson(), (json{{"id", "m9"},
                                                                  {"share", 0},
                                                                  {"paused", false},
                                                                  {"locked", false},
                                                                  {"capacity", 20},
                                                                  {"min", 0},
                                                                  {"max", 100}}));
    const auto a = AssignmentException::make();
    const auto b = AssignmentException::make();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.id.size(), 36u);
    EXPECT_EQ(a.id.find_first_of("abcdef"), std::string::npos) << a.id;
    EXPECT_EQ(a.source, "any");
}

TEST(AssignmentPolicyTest, ASnapshotRoundTripsWithUnknownValuesKept) {
    json in = snapshot();
    in["policy"]["setter"]["mode"] = "weighted_by_hour";
    in["policy"]["closer"]["fallback"] = "round_table";
    in["policy"]["setter"]["rules"][0]["source"] = "reel";
    std::string error;
    const auto s = AssignmentSnapshot::fromJson(in, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->policy.setter.mode, "weighted_by_hour");
    EXPECT_EQ(s->policy.setter.members[1], (AssignmentMember{"m2", 40, true, false, 5, 10, 90}));
    EXPECT_EQ(s->loads.at("setter").at("m1"), 3);
    EXPECT_EQ(s->recommendation("setter")->shares.at("m2"), 45);
    EXPECT_EQ(s->recommendation("closer"), std::nullopt);  // null
    EXPECT_EQ(s->recommendation("growth"), std::nullopt);  // not in the map
    EXPECT_EQ(s->toJson(), in);
    EXPECT_EQ(AssignmentSnapshot::fromJson(s->toJson(), error), s);
    EXPECT_EQ(AssignmentLabels::planMode("weighted_by_hour"), "weighted_by_hour");
    EXPECT_EQ(AssignmentLabels::planMode("least_loaded"), "Least busy");
    EXPECT_EQ(AssignmentLabels::fallback("unassigned"), "Leave unassigned for review");
    EXPECT_EQ(AssignmentLabels::growthMode("automatic"), "Adjust within my limits");
    EXPECT_EQ(AssignmentLabels::source("story_reply"), "Story reply");
    EXPECT_EQ(AssignmentLabels::slot("closer"), "Closer");
}

TEST(AssignmentPolicyTest, ARateMissingOrNullIsAbsentAndNotWritten) {
    for (const json& e : {json{{"id", "m1"}, {"sample", 3}, {"wins", 1}},
                          json{{"id", "m1"}, {"sample", 3}, {"wins", 1}, {"rate", nullptr}}}) {
        std::string error;
        const auto decoded = AssignmentEvidence::fromJson(e, error);
        ASSERT_TRUE(decoded) << error;
        EXPECT_EQ(decoded->rate, std::nullopt);
        EXPECT_FALSE(decoded->toJson().contains("rate"));
    }
    std::string error;
    EXPECT_EQ(AssignmentEvidence::fromJson({{"id", "m1"}, {"sample", 3}, {"wins", 1}, {"rate", 1}}, error)->rate, 1.0);
}

TEST(AssignmentPolicyTest, OneMissingOrMistypedKeyFailsTheWholeSnapshotAndSaysWhere) {
    struct Case {
        const char* what;
        std::function<void(json&)> change;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no configured", [](json& j) { j.erase("configured"); }, "\"configured\""},
        {"no policy", [](json& j) { j.erase("policy"); }, "\"policy\""},
        {"no team", [](json& j) { j.erase("team"); }, "\"team\""},
        {"no loads", [](json& j) { j.erase("loads"); }, "\"loads\""},
        {"no evidence", [](json& j) { j.erase("evidence"); }, "\"evidence\""},
        {"no recommendations", [](json& j) { j.erase("recommendations"); }, "\"recommendations\""},
        {"member without capacity", [](json& j) { j["policy"]["closer"]["members"][1].erase("capacity"); },
         "policy.closer.members[1]"},
        {"plan without growth", [](json& j) { j["policy"]["setter"].erase("growth"); }, "policy.setter"},
        {"a fraction for a share", [](json& j) { j["policy"]["setter"]["members"][0]["share"] = 1.5; },
         "policy.setter.members[0].share"},
        {"a float for the version", [](json& j) { j["policy"]["version"] = 2.0; }, "policy.version"},
        {"a flag for a capacity", [](json& j) { j["policy"]["setter"]["members"][0]["capacity"] = true; }, "capacity"},
        {"a number for a flag", [](json& j) { j["policy"]["setter"]["members"][0]["paused"] = 0; }, "paused"},
        {"a text for a stamp", [](json& j) { j["policy"]["updatedAt"] = "0"; }, "updatedAt"},
        {"a share beyond an int", [](json& j) { j["policy"]["setter"]["members"][0]["share"] = 4'000'000'000LL; },
         "out of range"},
        {"a fraction for a load", [](json& j) { j["loads"]["setter"]["m1"] = 0.5; }, "loads.setter.m1"},
        {"a text rate", [](json& j) { j["evidence"]["setter"][0]["rate"] = "30%"; }, "evidence.setter[0].rate"},
        {"a suggestion without shares", [](json& j) { j["recommendations"]["setter"].erase("shares"); },
         "recommendations.setter"},
        {"a list for the team", [](json& j) { j["team"] = json::object(); }, "team"},
        {"not an object at all", [](json& j) { j = json::array(); }, "top level"},
    };
    for (const auto& c : cases) {
        json j = snapshot();
        c.change(j);
        std::string error;
        EXPECT_EQ(AssignmentSnapshot::fromJson(j, error), std::nullopt) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
}  // namespace tavik
