#include "core/account/account_post.h"

#include "core/gateway/account_credential.h"
#include "core/net/url_error.h"
#include "core/platform/preferences.h"
#include "support/error_capture.h"
#include "support/temp_home.h"
#include "support/test_gateway_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

using namespace std::chrono_literals;
using nlohmann::json;
using tavik::AccountCredential;
using tavik::AccountPost;
using tavik::Error;
using tavik::Preferences;
using tavik::test::Reply;
using tavik::test::SilentListener;
using tavik::test::TempHome;

namespace {

tavik::test::Failure failureOf(const std::string& path, const json& body) {
    return tavik::test::failureOf([&] { AccountPost::post(path, body); });
}

class AccountPostTest : public tavik::test::GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        // A signed-in account must not leak into sign-in posts.
        AccountCredential c;
        c.token = "secret-token";
        signIn(c);
    }
};

}  // namespace

TEST_F(AccountPostTest, SendsTheCallersBodyAloneAndReturnsTheAnswer) {
    gw().on("/auth/start", Reply::json({{"sent", true}}));
    EXPECT_EQ(AccountPost::post("/auth/start", {{"email", "a@b.c"}}), json({{"sent", true}}));
    auto sent = gw().requests("/auth/start").at(0);
    EXPECT_EQ(sent.json, json({{"email", "a@b.c"}}));
    EXPECT_EQ(sent.header("Content-Type").value_or(""), "application/json");
    EXPECT_FALSE(sent.header("Authorization"));

    for (auto reply : {Reply::text(""), Reply::text("ok"), Reply::json(json::array())}) {
        gw().on("/auth/verify", reply);
        EXPECT_EQ(AccountPost::post("/auth/verify", json::object()), json::object());
    }
}

TEST_F(AccountPostTest, RefusalsCarryTheGatewaysTextOrTheStatus) {
    gw().on("/auth/verify", Reply::json({{"error", "That code has expired."}}, 401));
    auto f = failureOf("/auth/verify", {{"code", "123456"}});
    EXPECT_EQ(f.domain, "tavik.account");
    EXPECT_EQ(f.code, 401);
    EXPECT_EQ(f.message, "That code has expired.");

    gw().on("/auth/verify", Reply::text("<html>", 500, "text/html"));
    f = failureOf("/auth/verify", json::object());
    EXPECT_EQ(f.code, 500);
    EXPECT_EQ(f.message, "http 500");

    gw().on("/auth/verify", Reply::json({{"ok", true}}, 202));
    EXPECT_EQ(failureOf("/auth/verify", json::object()).message, "http 202");
}

TEST_F(AccountPostTest, NothingLeavesWithoutAUsableAddress) {
    for (std::string base : {"bad base", "http://gateway.example.com"}) {
        pointAt(base);
        auto f = failureOf("/auth/start", {{"email", "a@b.c"}});
        EXPECT_EQ(f.domain, "tavik.account");
        EXPECT_EQ(f.code, 1);
        EXPECT_EQ(f.message, "gateway not configured");
    }
    EXPECT_EQ(gw().requestCount(), 0u);

    SilentListener silent;
    pointAt(silent.baseUrl());
    waitAtMost(600ms);
    auto start = std::chrono::steady_clock::now();
    auto f = failureOf("/auth/start", json::object());
    EXPECT_EQ(f.domain, "tavik.url");
    EXPECT_EQ(f.code, static_cast<int>(tavik::UrlErrorCode::timedOut));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST(AccountCredential, DeviceIdIsStableAcrossAccountsAndLaunches) {
    TempHome home;
    auto first = AccountCredential::deviceId();
    EXPECT_EQ(first.size(), 36u);
    AccountCredential c;
    c.token = "a";
    AccountCredential::installSource([c] { return std::optional(c); });
    EXPECT_EQ(AccountCredential::deviceId(), first);
    AccountCredential::installSource(nullptr);
    EXPECT_FALSE(AccountCredential::current());
    EXPECT_EQ(AccountCredential::deviceId(), first);
    // Kept in the preferences, so the next launch reads the same one.
    EXPECT_EQ(Preferences::standard().string("tavik.deviceId").value_or(""), first);

    TempHome otherMachine;
    EXPECT_NE(AccountCredential::deviceId(), first);
}
