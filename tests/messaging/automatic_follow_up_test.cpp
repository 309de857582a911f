#include "core/messaging/automatic_follow_up.h"

#include "core/messaging/conversation_read.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace tavik::test {
namespace {

using nlohmann::json;

constexpr double kNow = 1'700'000'000;

json assessment(std::int64_t version = 1) {
    return {{"version", version},   {"needed", true},    {"reason", "pricing"},
            {"quote", "how much?"}, {"messageId", "m9"}, {"sentAt", kNow - 600}};
}

json state() {
    return {{"version", 1},  {"messageId", "m9"},      {"lastAt", kNow - 600},    {"stage", "qualified"},
            {"reminder", 0}, {"expiresAt", kNow + 60}, {"followup", assessment()}};
}

AutomaticFollowUp::Conversation conversation() {
    AutomaticFollowUp::Conversation c;
    c.messageId = "m9";
    c.lastAt = kNow - 600;
    c.inbound = true;
    c.stage = "qualified";
    c.expires = kNow + 3600;
    c.now = kNow;
    return c;
}

struct ActiveCase {
    const char* name;
    std::function<void(json& body, std::string& control, AutomaticFollowUp::Conversation& c)> change;
    bool shows;
};

TEST(AutomaticFollowUpTest, ActiveOnlyWhileTheConversationIsAsAssessed) {
    const ActiveCase cases[] = {
        {"as assessed", [](json&, std::string&, auto&) {}, true},
        {"state version 2", [](json& b, std::string&, auto&) { b["version"] = 2; }, false},
        {"version 1.5", [](json& b, std::string&, auto&) { b["version"] = 1.5; }, false},
        {"now equal to expiresAt", [](json&, std::string&, auto& c) { c.now = kNow + 60; }, false},
        {"one second before expiresAt", [](json&, std::string&, auto& c) { c.now = kNow + 59; }, true},
        {"a newer delivered message", [](json&, std::string&, auto& c) { c.messageId = "m10"; }, false},
        {"the same id at another time", [](json&, std::string&, auto& c) { c.lastAt = kNow - 599; }, false},
        {"no delivered message",
         [](json& b, std::string&, auto& c) {
             b["messageId"] = "";
             c.messageId = "";
             c.lastAt.reset();
         },
         false},
        {"stage moved", [](json&, std::string&, auto& c) { c.stage = "won"; }, false},
        {"reminder 0 matches none", [](json&, std::string&, auto& c) { c.reminder.reset(); }, true},
        {"a reminder set since", [](json&, std::string&, auto& c) { c.reminder = kNow + 10; }, false},
        {"stored reminder differs",
         [](json& b, std::string&, auto& c) {
             b["reminder"] = kNow + 5;
             c.reminder = kNow + 10;
         },
         false},
        {"private or archived", [](json&, std::string&, auto& c) { c.hidden = true; }, false},
        {"automation running", [](json&, std::string&, auto& c) { c.automated = true; }, false},
        {"followup absent", [](json& b, std::string&, auto&) { b.erase("followup"); }, false},
        {"followup null", [](json& b, std::string&, auto&) { b["followup"] = nullptr; }, false},
        {"followup lacking quote", [](json& b, std::string&, auto&) { b["followup"].erase("quote"); }, false},
        {"needed as the string true", [](json& b, std::string&, auto&) { b["followup"]["needed"] = "true"; }, false},
        {"needed false", [](json& b, std::string&, auto&) { b["followup"]["needed"] = false; }, false},
        {"reason Pricing", [](json& b, std::string&, auto&) { b["followup"]["reason"] = "Pricing"; }, false},
        {"state lacking stage", [](json& b, std::string&, auto&) { b.erase("stage"); }, false},
        {"v1 outgoing newest", [](json&, std::string&, auto& c) { c.inbound = false; }, false},
        {"v1 window ends now", [](json&, std::string&, auto& c) { c.expires = kNow; }, false},
        {"v1 window unknown", [](json&, std::string&, auto& c) { c.expires.reset(); }, false},
        {"v2 progress at sentAt",
         [](json& b, std::string&, auto& c) {
             b["followup"]["version"] = 2;
             c.inbound = false;
             c.progressAt = kNow - 600;
         },
         true},
        {"v2 progress a second later",
         [](json& b, std::string&, auto& c) {
             b["followup"]["version"] = 2;
             c.progressAt = kNow - 599;
         },
         false},
        {"v2 call booked a second ahead",
         [](json& b, std::string&, auto& c) {
             b["followup"]["version"] = 2;
             c.nextCallAt = kNow + 1;
         },
         false},
        {"v2 call booked at now",
         [](json& b, std::string&, auto& c) {
             b["followup"]["version"] = 2;
             c.nextCallAt = kNow;
         },
         true},
        {"dismissed", [](json&, std::string& control, auto&) { control = R"({"messageId":"m9"})"; }, false},
        {"dismissed another", [](json&, std::string& control, auto&) { control = R"({"messageId":"m8"})"; }, true},
        {"empty control object", [](json&, std::string& control, auto&) { control = "{}"; }, true},
        {"control with a number beside the id",
         [](json&, std::string& control, auto&) { control = R"({"messageId":"m9","n":1})"; }, true},
        {"control not JSON", [](json&, std::string& control, auto&) { control = "m9"; }, true},
    };
    for (const auto& c : cases) {
        json body = state();
        std::string control;
        auto now = conversation();
        c.change(body, control, now);
        const auto result = AutomaticFollowUp::active(body.dump(), control, now);
        EXPECT_EQ(result.has_value(), c.shows) << c.name;
        if (result && c.shows) EXPECT_EQ(result->messageId, "m9") << c.name;
    }
    EXPECT_EQ(AutomaticFollowUp::active("", "", conversation()), std::nullopt);
    EXPECT_EQ(AutomaticFollowUp::active("not json", "", conversation()), std::nullopt);
}

TEST(AutomaticFollowUpTest, ExplanationsAndRoundTrips) {
    auto f = AutomaticFollowUp::fromJson(assessment());
    ASSERT_TRUE(f);
    EXPECT_EQ(f->explanation(), "They are waiting for pricing or payment details.");
    EXPECT_EQ(AutomaticFollowUp::fromJson(f->toJson()), f);
    f->reason = "Pricing";
    EXPECT_EQ(f->explanation(), "");

    const json evidence = {{"attendance", "late"},  {"source", "recorder"},      {"endsAt", 10.5},   {"followUpAt", 20},
                           {"followUpDone", false}, {"nextAction", "send deck"}, {"outcome", "warm"}};
    auto decoded = CallAttendanceEvidence::decode(evidence.dump());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->attendance, "late");
    EXPECT_EQ(CallAttendanceEvidence::decode(decoded->toJson().dump()), decoded);
    json lacking = evidence;
    lacking.erase("outcome");
    EXPECT_EQ(CallAttendanceEvidence::decode(lacking.dump()), std::nullopt);
    EXPECT_EQ(CallAttendanceEvidence::decode(""), std::nullopt);
}

TEST(ConversationReadTest, TolerantDecoding) {
    EXPECT_EQ(ConversationRead::decode("[1]"), std::nullopt);
    EXPECT_EQ(ConversationRead::decode("Sure! {\"reading\":\"x\"}"), std::nullopt);
    EXPECT_EQ(ConversationRead::decode("{}"), ConversationRead{});

    const auto read = ConversationRead::decode(R"({
        "reading": "  NuLL ", "budget": "\u2014", "objection": " price ", "next": 5,
        "pains": ["  null ", 3, {"a":1}, " \n", "time", "\u2014"], "outcomes": "one string",
        "quotes": [" \"hi\" "], "objection_kind": "  ", "sentiment": " Curious "})");
    ASSERT_TRUE(read);
    ConversationRead want;
    want.objection = "price";
    want.pains = {"null", "time", "\u2014"};
    want.quotes = {"\"hi\""};
    want.sentiment = "Curious";
    EXPECT_EQ(*read, want);
}

}  // namespace
}  // namespace tavik::test
