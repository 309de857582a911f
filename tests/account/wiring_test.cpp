// What start-up wires from the account layer: with a teammate's session
// saved, the AI allowance has an identity and fetches over HTTPS with the
// keyring credential's token.
#include "account_fixture.h"

#include "core/account/account_startup.h"
#include "core/gateway/mac_ai_usage_client.h"
#include "core/platform/url_opener_fake.h"
#include "support/eventually.h"


namespace tavik::test {
namespace {

class WiringTest : public AccountTest {
protected:
    TestGateway::Mode mode() const override { return TestGateway::Mode::tls; }
    void TearDown() override {
        MacAIUsageClient::installSessionCheck(nullptr);
        AccountTest::TearDown();
    }
};

TEST_F(WiringTest, ATeammatesSavedSessionGivesTheAllowanceAnIdentityAndAFetch) {
    AccountStartup::wire();
    EXPECT_EQ(MacAIUsageClient::identity(), "") << "nobody signed in";

    auto teammate = goodAnswer();
    teammate["email"] = "Setter@Example.com";
    teammate["team"] = "Team-7";
    teammate["role"] = "setter";
    teammate["seat"] = "m-3";
    Account::Options o;
    o.workspaceEmail = [] { return std::optional<std::string>("setter@example.com"); };
    o.restoreNeeded = [] { return false; };
    o.connectAnalytics = [](const std::string&, const std::string&) {};
    Account account(std::move(o));
    answerCodes(teammate);
    account.verify("", "1", false);
    ASSERT_EQ(account.note(), "You're signed in on this computer.");
    EXPECT_EQ(AccountCredential::current()->seat, "m-3");

    EXPECT_EQ(MacAIUsageClient::identity(), "team-7|setter@example.com|setter");
    gw().on("/ai/usage", Reply::json({{"state", "warning"}, {"usedPercent", 85}, {"aiAvailable", true}}));
    EXPECT_TRUE(MacAIUsageClient::fetch());
    EXPECT_EQ(gw().requests("/ai/usage").at(0).header("Authorization").value_or(""), "Bearer tok-9");
}

TEST_F(WiringTest, AnAppleAnswerAskingForTheEmailIsCompletedByTheNextCode) {
    FakeUrlOpener opener;
    UrlOpener::use(&opener);
    auto account = model();
    gw().on("/auth/apple/web/start",
            Reply::json({{"ok", true}, {"url", "https://appleid.example.com/a"}, {"state", "s"}}));
    gw().on("/auth/apple/web/collect", Reply::json({{"ok", true}, {"needsEmail", true}, {"link", "link-1"}}));
    bool finished = false;
    account->start([](Account& a) { a.signInWithApple(false); }, [&] { finished = true; });
    ASSERT_TRUE(test::eventually(
        [&] {
            MainThread::drain();
            if (!opener.opened().empty()) AppleWebAuth::callbackReceived("tavik-native://done");
            return finished;
        },
        std::chrono::seconds(30)));
    UrlOpener::use(nullptr);
    EXPECT_EQ(account->state().pendingAppleLink, "link-1");
    EXPECT_FALSE(account->session());

    auto linked = goodAnswer();
    linked["appleLinked"] = true;
    answerCodes(linked);
    account->verify("coach@example.com", "1", false);
    EXPECT_EQ(gw().requests("/auth/verify").at(0).json.value("appleLink", ""), "link-1");
    EXPECT_EQ(account->state().pendingAppleLink, std::nullopt);
    EXPECT_EQ(account->state().appleLinked, true);
}

}  // namespace
}  // namespace tavik::test
