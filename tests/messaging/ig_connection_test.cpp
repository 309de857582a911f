#include "core/messaging/ig_connection.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;

constexpr double kNowSeconds = 1'700'000'000.0;
constexpr double kHourMs = 3'600'000.0;
constexpr const char* kScopes = "instagram_business_basic,instagram_business_manage_messages";

json ready() { return {{"ok", true}, {"connected", true}, {"subscribed", true}, {"scopes", kScopes}}; }

TEST(IGConnectionTest, FieldsOfTheWrongKindCountAsMissing) {
    const ManualClock clock(kNowSeconds);
    const auto bare = IGConnection::parse(json{{"ok", true}, {"connected", true}});
    IGConnection expected;
    expected.connected = true;
    EXPECT_EQ(bare, expected);
    EXPECT_TRUE(bare.configured);
    EXPECT_EQ(bare.windowHours, 24);
    EXPECT_FALSE(bare.readyForInbox(clock));

    struct Case {
        const char* name;
        json patch;
        bool ready;
    };
    const std::vector<Case> cases = {
        {"ready", json::object(), true},
        {"scopes as an array", {{"scopes", json::array({"instagram_business_manage_messages"})}}, false},
        {"subscribed as text", {{"subscribed", "true"}}, false},
        {"without the messaging scope", {{"scopes", "instagram_business_basic"}}, false},
        {"scope in another case", {{"scopes", "INSTAGRAM_BUSINESS_MANAGE_MESSAGES"}}, false},
        {"reconnect asked", {{"reconnectRequired", true}}, false},
        {"expires later", {{"expiresAt", (kNowSeconds + 1) * 1000}}, true},
        {"expires now", {{"expiresAt", kNowSeconds * 1000}}, false},
        {"expiry as text", {{"expiresAt", "1"}}, true},
        {"window hours sent", {{"windowHours", 48}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reply = ready();
        reply.update(c.patch);
        const auto status = IGConnection::parse(reply);
        EXPECT_EQ(status.readyForInbox(clock), c.ready);
        EXPECT_EQ(status.windowHours, 24);
    }
    EXPECT_FALSE(IGConnection::parse(json{{"expiresAt", "soon"}}).expiresAt);
    EXPECT_EQ(IGConnection::parse(json::array()), IGConnection{});
    // Keys outside the status leave it equal.
    auto extra = ready();
    extra["plan"] = "pro";
    EXPECT_EQ(IGConnection::parse(extra), IGConnection::parse(ready()));
}

TEST(IGConnectionTest, DaysLeftTruncatesAndIsHeldInRange) {
    const ManualClock clock(kNowSeconds);
    struct Case {
        const char* name;
        std::optional<double> expiresAt;
        std::optional<std::int64_t> days;
    };
    const double now = kNowSeconds * 1000;
    const std::vector<Case> cases = {
        {"no expiry", std::nullopt, std::nullopt},
        {"36 hours", now + 36 * kHourMs, 1},
        {"23 hours", now + 23 * kHourMs, 0},
        {"past", now - 100 * kHourMs, 0},
        {"1e300 ms", 1e300, std::numeric_limits<std::int64_t>::max()},
        {"far past", -1e300, 0},
        {"infinite", std::numeric_limits<double>::infinity(), std::numeric_limits<std::int64_t>::max()},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IGConnection status;
        status.expiresAt = c.expiresAt;
        EXPECT_EQ(status.daysLeft(clock), c.days);
    }
}

}  // namespace
}  // namespace tavik
