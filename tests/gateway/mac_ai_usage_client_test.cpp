#include "core/gateway/mac_ai_usage_client.h"

#include "core/net/url_error.h"
#include "core/store/workspace_access.h"
#include "core/util/main_thread.h"
#include "support/eventually.h"
#include "support/test_gateway_fixture.h"

#include <nlohmann/json.hpp>

#include <thread>

using namespace std::chrono_literals;
using nlohmann::json;
using tavik::AccountCredential;
using tavik::Error;
using tavik::MacAIUsageClient;
using tavik::UrlError;
using tavik::UrlErrorCode;
using tavik::test::GatewayTest;
using tavik::test::Reply;
using tavik::test::TestGateway;

namespace {

std::optional<UrlErrorCode> urlFailure() {
    try {
        MacAIUsageClient::fetch();
    } catch (const UrlError& e) {
        return e.urlCode();
    }
    return std::nullopt;
}

}  // namespace

class MacAIUsageClientTest : public GatewayTest {
protected:
    TestGateway::Mode mode() const override { return TestGateway::Mode::tls; }
    void SetUp() override {
        GatewayTest::SetUp();
        MacAIUsageClient::installSessionCheck([this] { return sessionSaved; });
        AccountCredential member;
        member.token = "tok-9";
        member.email = "Setter@Example.com";
        member.team = "Team-7";
        signIn(member);
    }
    void TearDown() override {
        MacAIUsageClient::installSessionCheck(nullptr);
        GatewayTest::TearDown();
    }
    bool sessionSaved = true;
};

TEST_F(MacAIUsageClientTest, FetchesTheAllowanceOverHttpsWithTheBearer) {
    gw().on("/ai/usage",
            Reply::json({{"state", "warning"}, {"usedPercent", 85}, {"aiAvailable", true}, {"resetsAt", 1767225600}}));
    EXPECT_EQ(MacAIUsageClient::identity(), "team-7|setter@example.com|setter");
    auto notice = MacAIUsageClient::fetch();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->id, "workspace|warning|false|1767225600.0");
    EXPECT_TRUE(notice->canDismiss);

    auto sent = gw().requests("/ai/usage").at(0);
    EXPECT_EQ(sent.header("Authorization").value_or(""), "Bearer tok-9");
    EXPECT_EQ(sent.json, json({{"machineId", AccountCredential::deviceId()}}));

    gw().on("/ai/usage", Reply::json({{"state", "available"}, {"usedPercent", 10}, {"aiAvailable", true}}));
    EXPECT_FALSE(MacAIUsageClient::fetch());
}

TEST_F(MacAIUsageClientTest, AnswersThatAreNotAnAllowanceFail) {
    struct Case {
        Reply reply;
        std::optional<UrlErrorCode> url;  // nothing: a decoding error
    };
    const std::vector<Case> cases{
        {Reply::json({{"state", "warning"}, {"usedPercent", 85}, {"aiAvailable", true}}, 204),
         UrlErrorCode::badServerResponse},
        {Reply::json({{"error", "who"}}, 401), UrlErrorCode::badServerResponse},
        {Reply::json({{"state", "odd"}, {"usedPercent", 1}, {"aiAvailable", true}}), UrlErrorCode::cannotParseResponse},
        {Reply::text("not json"), std::nullopt},
        {Reply::json({{"state", "warning"}, {"usedPercent", 5}}), std::nullopt},
    };
    for (const auto& c : cases) {
        gw().on("/ai/usage", c.reply);
        try {
            MacAIUsageClient::fetch();
            ADD_FAILURE() << c.reply.body;
        } catch (const UrlError& e) {
            EXPECT_EQ(std::optional(e.urlCode()), c.url) << c.reply.body;
        } catch (const Error& e) {
            EXPECT_FALSE(c.url) << c.reply.body;
            EXPECT_EQ(e.domain(), "tavik.decoding");
        }
    }
}

TEST_F(MacAIUsageClientTest, NothingIsSentWithoutASessionATokenOrHttps) {
    sessionSaved = false;
    EXPECT_EQ(MacAIUsageClient::identity(), "");
    EXPECT_EQ(urlFailure(), UrlErrorCode::userAuthenticationRequired);
    sessionSaved = true;

    // Plain http, even to this machine, never sees the token here.
    for (std::string base :
         std::vector<std::string>{"http://127.0.0.1:" + std::to_string(gw().port()), "HTTPS://127.0.0.1:1", "junk"}) {
        pointAt(base);
        EXPECT_EQ(urlFailure(), UrlErrorCode::userAuthenticationRequired) << base;
    }
    pointAt(gw().baseUrl());
    signOut();
    EXPECT_EQ(MacAIUsageClient::identity(), "");
    EXPECT_EQ(urlFailure(), UrlErrorCode::userAuthenticationRequired);
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(MacAIUsageClientTest, AnOwnerActingAsOwnerHasNothingToFetch) {
    AccountCredential owner;
    owner.token = "tok";
    owner.email = "Boss@Example.com";
    owner.owner = true;
    signIn(owner);
    EXPECT_EQ(MacAIUsageClient::role(), "owner");
    EXPECT_EQ(MacAIUsageClient::identity(), "");
    EXPECT_FALSE(MacAIUsageClient::fetch());
    EXPECT_EQ(gw().requestCount(), 0u);

    // Without the owner flag an owner's allowance is watched.
    owner.owner = false;
    signIn(owner);
    EXPECT_EQ(MacAIUsageClient::identity(), "boss@example.com|boss@example.com|owner");
}

TEST_F(MacAIUsageClientTest, IdentityAndRoleFollowTheCredential) {
    EXPECT_EQ(MacAIUsageClient::accessIdentity(), "team-7|setter@example.com");
    EXPECT_EQ(MacAIUsageClient::role(), "setter");
    AccountCredential c;
    c.email = "a@b.c";
    c.team = "";
    signIn(c);
    EXPECT_EQ(MacAIUsageClient::role(), "owner");
    // A team value that is present but empty is the workspace key, empty.
    EXPECT_EQ(MacAIUsageClient::accessIdentity(), "|a@b.c");
    signOut();
    EXPECT_EQ(MacAIUsageClient::accessIdentity(), "|");
    EXPECT_EQ(MacAIUsageClient::role(), "owner");
}

TEST_F(MacAIUsageClientTest, TheBackgroundFetchHandsTheAnswerBackOnTheMainThread) {
    gw().on("/ai/usage", Reply::json({{"state", "exhausted"}, {"usedPercent", 100}, {"aiAvailable", false}}));
    std::optional<tavik::AIUsageNotice> got;
    bool called = false;
    MacAIUsageClient::backgroundFetch()([&](std::optional<tavik::AIUsageNotice> n, std::exception_ptr e) {
        called = true;
        got = n;
        EXPECT_FALSE(e);
    });
    ASSERT_TRUE(tavik::test::eventually(
        [&] {
            tavik::MainThread::drain();
            return called;
        },
        3s));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->message, "You can still send and receive messages.");
}
