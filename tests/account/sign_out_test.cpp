// Sign-out against the loopback gateway and the real keyring: nothing local
// changes until the gateway ended the session; then session and credential
// go, the workspace stays bound to its owner and every older model is stale.
#include "account_fixture.h"

#include "core/account/session_generation.h"
#include "core/gateway/tavik_sync.h"
#include "core/util/error.h"
#include "core/util/notification_center.h"

namespace tavik::test {
namespace {

class SignOutTest : public AccountTest {
protected:
    std::unique_ptr<Account> signedIn() {
        auto account = model();
        answerCodes(goodAnswer());
        account->verify("Coach@Example.com", "1", false);
        EXPECT_TRUE(account->session());
        return account;
    }
};

TEST_F(SignOutTest, AFailedEndChangesNothingAndACompletedOneForgetsTheAccount) {
    auto account = signedIn();
    const auto device = AccountCredential::deviceId();
    const auto sessionBefore = keyring(SavedSession::kSessionItem);
    Secrets::store("someone-earlier@example.com", SavedSession::kIdentityItem);
    const auto generation = SessionGeneration::shared().current();

    gw().on("/auth/end", Reply::json({{"error", "down"}}, 503));
    account->signOut();
    EXPECT_EQ(account->note(),
              "Couldn't reach the server to end this session, so you are still signed in. Try again in a moment.");
    EXPECT_FALSE(account->state().busy);
    EXPECT_TRUE(account->session());
    EXPECT_EQ(keyring(SavedSession::kSessionItem), sessionBefore);
    EXPECT_EQ(keyring(SavedSession::kIdentityItem), "someone-earlier@example.com");
    EXPECT_EQ(AccountCredential::currentToken(), "tok-9");
    EXPECT_EQ(SessionGeneration::shared().current(), generation);

    int changed = 0;
    auto heard = NotificationCenter::defaultCenter().addObserver(
        "tavik.account.changed", [&](const NotificationCenter::UserInfo&) { ++changed; });
    gw().on("/auth/end", Reply::json({{"ok", true}}));
    account->signOut();
    EXPECT_EQ(gw().requests("/auth/end").back().json, json({{"session", "s-1"}}));
    EXPECT_EQ(account->note(), "Signed out. Your saved work stays private to your account.");
    EXPECT_FALSE(account->session());
    EXPECT_FALSE(account->state().busy);
    EXPECT_FALSE(keyring(SavedSession::kSessionItem));
    EXPECT_FALSE(AccountCredential::current());
    EXPECT_EQ(keyring(SavedSession::kIdentityItem), "coach@example.com");
    EXPECT_EQ(SessionGeneration::shared().current(), generation + 1);
    EXPECT_TRUE(Account::sessionClosed());
    MainThread::drain();
    EXPECT_EQ(changed, 1);
    try {
        TavikSync::callGateway("/probe", json::object());
        ADD_FAILURE() << "a call after sign-out went through";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), 2);
    }
    EXPECT_EQ(AccountCredential::deviceId(), device);

    // The model that signed out is stale: a second sign-out does nothing.
    const auto requests = gw().requestCount();
    account->signOut();
    EXPECT_EQ(gw().requestCount(), requests);
}

TEST_F(SignOutTest, AStaleSaveIsDroppedButClearingAlwaysProceeds) {
    auto account = signedIn();
    gw().on("/auth/end", Reply::json({{"ok", true}}));
    model()->signOut();  // another model signs out; this one is now stale
    Account::resetClosedForTesting();
    answerCodes(goodAnswer("s-late"));
    account->verify("coach@example.com", "1", true);
    EXPECT_EQ(account->note(), "Your sign-in changed. Please try again.");
    EXPECT_FALSE(keyring(SavedSession::kSessionItem));
}

}  // namespace
}  // namespace tavik::test
