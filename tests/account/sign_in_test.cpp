// Sign-in by e-mail code against the loopback gateway and the real keyring:
// what is stored, what a gateway call then carries, and what a late or
// refused answer leaves alone.
#include "account_fixture.h"

#include "core/account/native_account_security.h"
#include "core/account/onboarding_flow_model.h"
#include "core/account/session_generation.h"
#include "core/gateway/tavik_sync.h"
#include "core/util/error.h"
#include "support/child_process.h"

namespace tavik::test {
namespace {

int gatewayCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& e) {
        return e.code();
    }
    return 0;
}

class SignInTest : public AccountTest {};

TEST_F(SignInTest, AnEmailCodeSignsInAndAGatewayCallCarriesTheToken) {
    gw().on("/probe", Reply::json({{"ok", true}}));
    signOut();  // the fixture's stand-in credential goes; the keyring's comes back below
    AccountCredentialStore::install();
    EXPECT_EQ(gatewayCode([] { TavikSync::callGateway("/probe", json::object()); }), 2);

    auto account = model();
    int told = 0;
    auto heard = account->observe([&] { ++told; });
    answerCodes(goodAnswer());
    EXPECT_TRUE(account->sendCode("Coach@Example.com"));
    EXPECT_TRUE(account->state().codeSent);
    EXPECT_EQ(account->note(), "If that address has an account, a code is on its way.");
    account->verify("Coach@Example.com", "123456", false);

    ASSERT_EQ(gw().requests("/auth/start").size(), 1u);
    EXPECT_EQ(gw().requests("/auth/start")[0].json, json({{"email", "Coach@Example.com"}}));
    EXPECT_EQ(gw().requests("/auth/verify")[0].json, json({{"email", "Coach@Example.com"}, {"code", "123456"}}));
    auto state = account->state();
    EXPECT_EQ(state.note, "You're signed in on this computer.");
    EXPECT_FALSE(state.codeSent);
    EXPECT_FALSE(state.busy);
    EXPECT_FALSE(state.openingWorkspace);
    ASSERT_TRUE(state.session);
    EXPECT_EQ(state.session->email, "Coach@Example.com");
    EXPECT_EQ(SavedSession::decode(keyring(SavedSession::kSessionItem).value_or("")), state.session);
    EXPECT_EQ(keyring(SavedSession::kIdentityItem), "coach@example.com");
    auto credential = AccountCredential::current();
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->token, "tok-9");
    EXPECT_EQ(credential->id, "a-1");
    EXPECT_EQ(credential->name, "Coach Kim");
    EXPECT_EQ(credential->business, "Kim Coaching");
    EXPECT_EQ(relaunches, 0);

    EXPECT_EQ(gatewayCode([] { TavikSync::callGateway("/probe", json::object()); }), 0);
    EXPECT_EQ(gw().requests("/probe").at(0).json.value("token", ""), "tok-9");
    MainThread::drain();
    EXPECT_GT(told, 0);

    // Another process on this machine finds the same session and credential.
    EXPECT_EQ(runThisTest("SignInChild.DISABLED_FindsTheSavedSignIn", environmentWith({})), 0);
}

TEST(SignInChild, DISABLED_FindsTheSavedSignIn) {
    AccountCredentialStore::install();
    auto saved = Account::load();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, "s-1");
    EXPECT_EQ(saved->email, "Coach@Example.com");
    EXPECT_EQ(AccountCredential::currentToken(), "tok-9");
    if (::testing::Test::HasFailure()) std::exit(1);
}

TEST_F(SignInTest, AModelMadeBeforeASignOutRefusesAGoodLateAnswer) {
    auto before = model();
    model()->signOut();  // nobody signed in: only the local steps run
    EXPECT_TRUE(gw().requests("/auth/end").empty());
    Account::resetClosedForTesting();
    answerCodes(goodAnswer());
    before->verify("coach@example.com", "1", false);
    EXPECT_EQ(before->note(), "Your sign-in changed. Please try again.");
    EXPECT_FALSE(before->session());
    EXPECT_FALSE(keyring(SavedSession::kSessionItem));
    EXPECT_FALSE(AccountCredential::current());

    // A model made after it takes the same answer.
    auto after = model();
    after->verify("coach@example.com", "1", false);
    EXPECT_TRUE(after->session());
}

TEST_F(SignInTest, RefusedAnswersStoreNothing) {
    struct Case {
        const char* name;
        json answer;
        const char* email;
        std::string note;
    };
    auto without = [](const char* key) {
        auto a = goodAnswer();
        a.erase(key);
        return a;
    };
    auto withError = without("account");
    withError["error"] = "That code expired.";
    auto badEmail = goodAnswer();
    badEmail["email"] = "not-an-address";
    auto held = goodAnswer();
    held["mfaRequired"] = true;
    held["pending"] = "p-1";
    const std::vector<Case> cases{
        {"no account", without("account"), "coach@example.com", "that code did not work"},
        {"no account, with error", withError, "coach@example.com", "That code expired."},
        {"ok missing", without("ok"), "coach@example.com", "that code did not work"},
        {"no usable e-mail", badEmail, "", "We couldn’t confirm your account email."},
        {"held for a second factor", held, "coach@example.com", NativeAccountSecurity::kNoWindow},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto account = model();
        answerCodes(c.answer);
        account->verify(c.email, "1", false);
        EXPECT_EQ(account->note(), c.note);
        EXPECT_FALSE(account->session());
        EXPECT_FALSE(account->state().busy);
        EXPECT_FALSE(keyring(SavedSession::kSessionItem));
        EXPECT_FALSE(keyring(SavedSession::kIdentityItem));
        EXPECT_FALSE(AccountCredential::current());
    }
}

TEST_F(SignInTest, AnotherAccountsWorkspaceRestartsInsteadOfInstalling) {
    auto account = model("someone-else@example.com");
    answerCodes(goodAnswer());
    account->verify("coach@example.com", "1", false);
    EXPECT_TRUE(account->state().openingWorkspace);
    EXPECT_EQ(account->note(), "Opening your workspace…");
    EXPECT_EQ(relaunches, 1);
    EXPECT_TRUE(Account::sessionClosed());
    EXPECT_TRUE(keyring(SavedSession::kSessionItem));
    EXPECT_FALSE(AccountCredential::current()) << "the old credential goes before the restart";

    // The same workspace, whatever the case and spaces, with access deferred: no install.
    Account::resetClosedForTesting();
    auto again = model("  COACH@example.com ");
    again->verify("coach@example.com", "1", true);
    EXPECT_FALSE(again->state().openingWorkspace);
    EXPECT_EQ(again->note(), "Email verified.");
    EXPECT_FALSE(AccountCredential::current());
}

TEST_F(SignInTest, InstallRestoresAnEmptyWorkspaceAndQuotesAStoppedRestore) {
    Account::Options o;
    o.workspaceEmail = [] { return std::optional<std::string>("coach@example.com"); };
    o.relaunch = [] {};
    o.connectAnalytics = [](const std::string&, const std::string&) {};
    o.restoreNeeded = [] { return true; };
    std::vector<std::string> notes;
    Account* self = nullptr;
    o.restoreRun = [&](bool relaunch, const Restore::Progress& progress) {
        EXPECT_TRUE(relaunch);
        notes.push_back(self->note().value_or(""));
        progress("Bringing your conversations over…");
        notes.push_back(self->note().value_or(""));
        return Restore::Outcome{.status = "failed: 503 down"};
    };
    Account account(std::move(o));
    self = &account;
    answerCodes(goodAnswer());
    account.verify("coach@example.com", "1", false);
    EXPECT_EQ(notes, (std::vector<std::string>{"Bringing your Tavik over…", "Bringing your conversations over…"}));
    EXPECT_EQ(account.note(),
              "Signed in, but the restore stopped: failed: 503 down. Settings → Bring everything from the server tries "
              "again.");
    EXPECT_TRUE(account.session()) << "the session stays stored whatever the restore says";
}

TEST_F(SignInTest, TheSameTokenRefreshesTheCredentialWithoutARestore) {
    auto account = model();
    answerCodes(goodAnswer());
    account->verify("coach@example.com", "1", false);
    auto renamed = goodAnswer("s-2");
    renamed["name"] = "Coach K.";
    answerCodes(renamed);
    account->verify("coach@example.com", "2", false);
    EXPECT_EQ(account->note(), "You're signed in on this computer.");
    EXPECT_EQ(AccountCredential::current()->name, "Coach K.");
    EXPECT_EQ(AccountCredential::current()->token, "tok-9");
}

TEST_F(SignInTest, AnAnswerWithoutAToken) {
    auto account = model();
    auto answer = goodAnswer();
    answer.erase("token");
    answerCodes(answer);
    account->verify("coach@example.com", "1", false);
    EXPECT_EQ(account->note(), "The server didn't send a sign-in for this computer. Sign in again.");
    EXPECT_TRUE(account->session());
    EXPECT_FALSE(AccountCredential::current());
}

TEST_F(SignInTest, GoogleWaitsForItsConnectionAndAFailureIsTheNote) {
    auto account = model();
    EXPECT_FALSE(account->signInWithGoogle(false));
    EXPECT_EQ(account->note(), "Google sign-in isn't available in this version yet.");
    answerCodes(goodAnswer());  // the e-mail code still works
    EXPECT_TRUE(account->sendCode("x@example.com"));

    gw().on("/auth/start", Reply::json({{"error", "Too many codes."}}, 429));
    EXPECT_FALSE(account->sendCode("x@example.com"));
    EXPECT_EQ(account->note(), "Too many codes.");
    EXPECT_FALSE(account->state().busy);
}

TEST_F(SignInTest, AppleLinkingAndItsRefresh) {
    auto account = model();
    account->linkApple();
    EXPECT_EQ(account->note(), "Sign in first.");
    EXPECT_FALSE(account->state().busy);
    account->refreshAppleLinked();
    EXPECT_TRUE(gw().requests().empty());

    answerCodes(goodAnswer());
    account->verify("coach@example.com", "1", false);
    gw().on("/auth/apple/linked", Reply::json({{"ok", true}, {"linked", true}}));
    account->refreshAppleLinked();
    EXPECT_EQ(account->state().appleLinked, true);
    EXPECT_EQ(gw().requests("/auth/apple/linked")[0].json, json({{"session", "s-1"}}));
    gw().on("/auth/apple/linked", Reply::json({{"ok", true}}));
    account->refreshAppleLinked();
    EXPECT_EQ(account->state().appleLinked, std::nullopt);
}

TEST(OnboardingFlowModel, ValidEmail) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"coach@example.com", true},
        {"  Coach@Example.COM \n", true},
        {"a@b.c", true},
        {"", false},
        {"coach", false},
        {"@example.com", false},
        {"coach@", false},
        {"coach@example", false},
        {"coach@.example.com", false},
        {"coach@example.com.", false},
        {"co ach@example.com", false},
        {"a@b@example.com", false},
        {"coach@exa\tmple.com", false},
        {std::string(240, 'a') + "@example.com", true},
        {std::string(243, 'a') + "@example.com", false},
    };
    for (const auto& [email, valid] : cases) EXPECT_EQ(OnboardingFlowModel::validEmail(email), valid) << email;
}

}  // namespace
}  // namespace tavik::test
