#include "core/gateway/ai_usage_notice.h"

#include "core/net/url_error.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using nlohmann::json;
using tavik::AIUsageNotice;
using tavik::Error;
using tavik::UrlError;
using tavik::UrlErrorCode;

namespace {
AIUsageNotice::Allowance allowance(std::string state, bool available, long long used = 50,
                                   std::optional<double> resets = std::nullopt) {
    AIUsageNotice::Allowance a;
    a.state = std::move(state);
    a.aiAvailable = available;
    a.usedPercent = used;
    a.resetsAt = resets;
    return a;
}
constexpr const char* kLow = "Your usage is running low";
constexpr const char* kLimit = "You\u2019ve reached your usage limit";
}  // namespace

TEST(AIUsageNotice, AllowanceToNotice) {
    struct Case {
        std::string state;
        bool available;
        long long used;
        std::optional<std::string> title;  // nothing: no notice
        bool canDismiss;
        std::string message;
    };
    const std::vector<Case> cases{
        {"available", true, 100, std::nullopt, false, ""},
        {"available", false, 10, kLimit, false, "You can still send and receive messages."},
        {"warning", true, 80, kLow, true, ""},
        {"critical", true, 95, kLow, false, ""},
        {"exhausted", true, 100, kLow, false, ""},
        {"warning", false, 0, kLimit, false, "You can still send and receive messages."},
        {"exhausted", false, 100, kLimit, false, "You can still send and receive messages."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state + (c.available ? " available" : " limited"));
        auto notice = AIUsageNotice::workspace(allowance(c.state, c.available, c.used));
        ASSERT_EQ(notice.has_value(), c.title.has_value());
        if (!notice) continue;
        EXPECT_EQ(notice->title, *c.title);
        EXPECT_EQ(notice->message, c.message);
        EXPECT_EQ(notice->detail, "");
        EXPECT_EQ(notice->canDismiss, c.canDismiss);
    }
}

TEST(AIUsageNotice, UnknownStatesAndSharesOutOfRangeAreRefused) {
    for (auto a : {allowance("Warning", true), allowance("", true), allowance("warning", true, -1),
                   allowance("warning", true, 101)}) {
        try {
            AIUsageNotice::workspace(a);
            ADD_FAILURE() << a.state << " " << a.usedPercent;
        } catch (const UrlError& e) {
            EXPECT_EQ(e.urlCode(), UrlErrorCode::cannotParseResponse);
        }
    }
    EXPECT_NO_THROW(AIUsageNotice::workspace(allowance("warning", true, 0)));
    EXPECT_NO_THROW(AIUsageNotice::workspace(allowance("warning", true, 100)));
}

TEST(AIUsageNotice, IdNamesStateLimitAndResetTime) {
    EXPECT_EQ(AIUsageNotice::workspace(allowance("available", false))->id, "workspace|available|true|0.0");
    EXPECT_EQ(AIUsageNotice::workspace(allowance("warning", true, 50, 1767225600))->id,
              "workspace|warning|false|1767225600.0");
    EXPECT_EQ(AIUsageNotice::workspace(allowance("critical", true, 50, 1767225600.25))->id,
              "workspace|critical|false|1767225600.25");
    // Share and free text do not change the situation.
    auto a = allowance("warning", true, 70, 5);
    auto b = allowance("warning", true, 90, 5);
    b.notice = "hello";
    EXPECT_EQ(AIUsageNotice::workspace(a)->id, AIUsageNotice::workspace(b)->id);
    EXPECT_EQ(AIUsageNotice::decimalText(0.1), "0.1");
    EXPECT_EQ(AIUsageNotice::decimalText(-3), "-3.0");
}

TEST(AIUsageNotice, AllowanceDecodingIsStrict) {
    auto decoded = AIUsageNotice::Allowance::fromJson(
        json{{"state", "warning"}, {"usedPercent", 80}, {"resetsAt", nullptr}, {"aiAvailable", true}, {"x", 1}});
    EXPECT_EQ(decoded.state, "warning");
    EXPECT_EQ(decoded.usedPercent, 80);
    EXPECT_FALSE(decoded.resetsAt);
    EXPECT_FALSE(decoded.notice);

    const std::vector<json> bad{
        json{{"state", "warning"}, {"usedPercent", 80}},                           // no aiAvailable
        json{{"usedPercent", 80}, {"aiAvailable", true}},                          // no state
        json{{"state", "warning"}, {"usedPercent", "80"}, {"aiAvailable", true}},  // share as text
        json{{"state", "warning"}, {"usedPercent", 80.5}, {"aiAvailable", true}},
        json{{"state", "warning"}, {"usedPercent", 80}, {"aiAvailable", 1}},
        json{{"state", "warning"}, {"usedPercent", 80}, {"aiAvailable", true}, {"notice", 3}},
        json::array(),
    };
    for (const auto& j : bad) {
        try {
            AIUsageNotice::Allowance::fromJson(j);
            ADD_FAILURE() << j.dump();
        } catch (const Error& e) {
            EXPECT_EQ(e.domain(), "tavik.decoding") << j.dump();
        }
    }
}
