// The security sheet's model against the loopback gateway playing the
// security server: the security call, enrolment, recovery codes, the
// held sign-in's second factor, and the recent identity check.
#include "security_fixture.h"

#include "core/account/native_security_error.h"

namespace tavik::test {
namespace {

using Page = NativeSecurityModel::Page;

class SecurityModelTest : public SecurityTest {};

std::string failureOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(SecurityModelTest, TheSecurityCallAddsTheSessionAndInsistsOnOk) {
    auto m = model();
    gw().on("/auth/security/factor/remove", Reply::json({{"ok", true}, {"extra", 1}}));
    auto answer = m->call("factor/remove", {{"id", "pk-1"}, {"nested", {{"a", 1}}}});
    EXPECT_EQ(answer, json({{"ok", true}, {"extra", 1}}));
    EXPECT_EQ(sent("/auth/security/factor/remove").at(0),
              json({{"id", "pk-1"}, {"nested", {{"a", 1}}}, {"session", "s-1"}}));

    struct Case {
        const char* name;
        Reply reply;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"ok false, no error", Reply::json({{"ok", false}}), "Verification could not finish. Please try again."},
        {"ok as a text", Reply::json({{"ok", "true"}}), "Verification could not finish. Please try again."},
        {"the server's sentence", Reply::json({{"ok", false}, {"error", "That method is in use."}}),
         "That method is in use."},
        {"refused status", Reply::json({{"error", "Too many tries."}}, 429), "Too many tries."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw().on("/auth/security/disable", c.reply);
        EXPECT_EQ(failureOf([&] { m->call("disable", {{"confirm", "disable"}}); }), c.failure);
    }

    gw().clearLog();
    auto signedOut = model(std::nullopt);
    EXPECT_EQ(failureOf([&] { signedOut->call("status", json::object()); }), "Sign in again to continue.");
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(SecurityModelTest, RecoveryCodesMustBeSavedBeforeEnrolmentOrClosing) {
    status({{"available", true}, {"enabled", false}, {"email", "coach@example.com"}});
    gw().on("/auth/security/enroll/start", Reply::json({{"ok", true},
                                                        {"setup", "su-1"},
                                                        {"secret", "JBSWY3DPEHPK3PXP"},
                                                        {"recoveryCodes", {"aaaa-1111", "bbbb-2222"}}}));
    gw().on("/auth/security/enroll/finish", Reply::json({{"ok", true}}));
    auto m = model();
    m->load();
    m->begin("authenticator");
    EXPECT_EQ(m->page(), Page::enroll);
    EXPECT_EQ(m->codes(), (std::vector<std::string>{"aaaa-1111", "bbbb-2222"}));
    EXPECT_EQ(m->setupSecret(), "JBSWY3DPEHPK3PXP");

    m->setCode("  12 34 56\n");
    runAndWait(*m, [](NativeSecurityModel& x) { x.enroll(); });
    EXPECT_EQ(m->note(), "Save your recovery codes before continuing.");
    EXPECT_TRUE(gw().requests("/auth/security/enroll/finish").empty()) << "nothing is sent with unsaved codes";

    m->setSaved(true);
    runAndWait(*m, [](NativeSecurityModel& x) { x.enroll(); });
    EXPECT_EQ(sent("/auth/security/enroll/finish").at(0), json({{"setup", "su-1"},
                                                                {"recoverySaved", true},
                                                                {"name", "Tavik passkey"},
                                                                {"code", "12 34 56"},
                                                                {"session", "s-1"}}));
    EXPECT_EQ(m->note(), "Your account is protected. Other devices may ask you to sign in again.");
    EXPECT_EQ(m->page(), Page::overview);
    EXPECT_TRUE(m->codes().empty());
    EXPECT_EQ(m->code(), "");

    // A new set of codes: the sheet stays open until they are saved.
    gw().on("/auth/security/recovery/replace", Reply::json({{"ok", true}, {"recoveryCodes", {"cccc-3333"}}}));
    m->setSaved(true);
    runAndWait(*m, [](NativeSecurityModel& x) { x.replaceCodes(); });
    EXPECT_EQ(m->page(), Page::recovery);
    EXPECT_FALSE(m->saved()) << "new codes must be confirmed again";
    EXPECT_FALSE(m->canClose());
    m->close();
    EXPECT_TRUE(completions.empty());
    EXPECT_FALSE(m->closed());
    m->setSaved(true);
    EXPECT_TRUE(m->canClose());
    m->close();
    m->close();
    ASSERT_EQ(completions.size(), 1u) << "closing twice completes once";
    EXPECT_FALSE(completions[0].has_value());
    EXPECT_TRUE(m->codes().empty()) << "the codes are forgotten when the sheet ends";

    // After the end nothing runs.
    gw().clearLog();
    m->run([](NativeSecurityModel& x) { x.refresh(); });
    EXPECT_FALSE(m->busy());
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(SecurityModelTest, EnrolmentWithoutCodesProceedsAndAPasskeyIsMadeForTheSetting) {
    status({{"available", true}, {"enabled", false}});
    gw().on("/auth/security/enroll/start",
            Reply::json({{"ok", true},
                         {"setup", "su-2"},
                         {"options",
                          {{"rp", {{"id", "tavik.app"}, {"name", "Tavik"}}},
                           {"user", {{"id", "dXNlci0x"}, {"name", "coach@example.com"}}},
                           {"challenge", "Y2hhbGxlbmdlLWNoYWxsZW5nZS0zMi1ieXRlcy1sb25nIQ"}}}}));
    gw().on("/auth/security/enroll/finish", Reply::json({{"ok", true}}));
    auto m = model();
    m->begin("passkey");
    EXPECT_TRUE(m->codes().empty());
    m->enroll();
    auto body = sent("/auth/security/enroll/finish").at(0);
    EXPECT_EQ(body["recoverySaved"], true);
    EXPECT_EQ(body["response"]["type"], "public-key");
    EXPECT_EQ(body["response"]["authenticatorAttachment"], "platform");
    EXPECT_EQ(body["response"]["response"]["transports"], json({"internal"}));
    EXPECT_EQ(prompt->asked, 1);

    // Set-up without options cannot make a passkey.
    gw().on("/auth/security/enroll/start", Reply::json({{"ok", true}, {"setup", "su-3"}}));
    m->begin("passkey");
    EXPECT_EQ(failureOf([&] { m->enroll(); }), "Start passkey setup again.");
}

TEST_F(SecurityModelTest, TheExactReauthenticationSentenceLeadsToTheIdentityCheckAndBack) {
    status({{"available", true}, {"enabled", true}, {"email", "coach@example.com"}});
    gw().on("/auth/security/enroll/start",
            Reply::json({{"ok", false}, {"error", "Sign in again before changing your account security."}}));
    auto m = model();
    m->load();
    m->setCode("typed");
    runAndWait(*m, [](NativeSecurityModel& x) { x.begin("authenticator"); });
    EXPECT_EQ(m->page(), Page::reauthenticate);
    EXPECT_EQ(m->note(), "Confirm it’s you before changing your security settings. Your workspace stays signed in.");
    EXPECT_EQ(m->code(), "") << "private state is cleared";
    EXPECT_EQ(m->pendingEnrollment(), "authenticator");

    // The proof by e-mail asks for a second factor of its own.
    gw().on("/auth/start", Reply::json({{"ok", true}}));
    gw().on("/auth/verify", Reply::json({{"mfaRequired", true}, {"pending", "proof-p"}}));
    gw().on("/auth/security/challenge/options",
            Reply::json({{"methods", {{"authenticator", true}, {"recovery", true}}}}));
    gw().on("/auth/security/challenge/verify", Reply::json({{"ok", true}, {"session", "proof-s"}}));
    gw().on("/auth/security/reauthenticate", Reply::json({{"ok", true}}));
    runAndWait(*m, [](NativeSecurityModel& x) { x.sendEmailCode(); });
    EXPECT_EQ(m->page(), Page::emailCode);
    EXPECT_EQ(sent("/auth/start").at(0), json({{"email", "coach@example.com"}}));
    m->setCode(" 424242 ");
    runAndWait(*m, [](NativeSecurityModel& x) { x.verifyEmailCode(); });
    EXPECT_EQ(sent("/auth/verify").at(0), json({{"email", "coach@example.com"}, {"code", "424242"}}));
    EXPECT_EQ(m->page(), Page::verify);
    EXPECT_TRUE(m->verifyingReauthentication());
    EXPECT_EQ(m->pending(), "proof-p");
    EXPECT_TRUE(m->allows("authenticator"));
    EXPECT_FALSE(m->allows("passkey"));

    // Finishing it goes on to the exchange of the proof, not to the completion;
    // the enrolment that was refused starts again.
    gw().on("/auth/security/enroll/start",
            Reply::json({{"ok", true}, {"setup", "su-9"}, {"secret", "KEY"}, {"recoveryCodes", json::array()}}));
    m->setCode("654321\n");
    runAndWait(*m, [](NativeSecurityModel& x) { x.verify("authenticator"); });
    EXPECT_TRUE(completions.empty());
    EXPECT_EQ(sent("/auth/security/challenge/verify").at(0),
              json({{"pending", "proof-p"}, {"method", "authenticator"}, {"code", "654321"}}));
    EXPECT_EQ(sent("/auth/security/reauthenticate").at(0), json({{"proofSession", "proof-s"}, {"session", "s-1"}}));
    EXPECT_EQ(m->page(), Page::enroll);
    EXPECT_EQ(m->method(), "authenticator");
    EXPECT_EQ(m->note(), "Identity confirmed. Finish setting up your authenticator below.");
    EXPECT_FALSE(m->verifyingReauthentication());
    EXPECT_FALSE(m->pending());

    // One character off, and it is an ordinary note.
    gw().on("/auth/security/recovery/replace",
            Reply::json({{"ok", false}, {"error", "Sign in again before changing your account security"}}));
    runAndWait(*m, [](NativeSecurityModel& x) { x.replaceCodes(); });
    EXPECT_EQ(m->note(), "Sign in again before changing your account security");
    EXPECT_EQ(m->page(), Page::enroll);
    EXPECT_EQ(m->setupSecret(), "KEY") << "an ordinary failure leaves the state as it was";
}

TEST_F(SecurityModelTest, AStatusThatDemandsTheCheckSendsNothingAndAppleResumesTheEnrolment) {
    status({{"available", true}, {"enabled", true}, {"requiresReauthentication", true}});
    int appleRuns = 0;
    json appleAnswer = {{"ok", true}, {"session", "apple-s"}};
    auto m = model("s-1", std::nullopt, false, [&](const NativeSecurityModel::Post&, std::stop_token) {
        ++appleRuns;
        return appleAnswer;
    });
    m->load();
    gw().clearLog();
    m->begin("passkey");
    EXPECT_EQ(m->page(), Page::reauthenticate);
    EXPECT_EQ(gw().requestCount(), 0u);

    // A cancelled Apple sign-in is a cancellation, not a wrong account.
    appleAnswer = {{"ok", false}, {"cancelled", true}};
    runAndWait(*m, [](NativeSecurityModel& x) { x.appleReauthenticate(); });
    EXPECT_EQ(m->note(), "Verification was canceled. You can try again.");
    appleAnswer = {{"ok", true}};
    runAndWait(*m, [](NativeSecurityModel& x) { x.appleReauthenticate(); });
    EXPECT_EQ(m->note(), "Use the Apple ID or email already connected to this Tavik account.");

    appleAnswer = {{"ok", true}, {"session", "apple-s"}};
    gw().on("/auth/security/reauthenticate", Reply::json({{"ok", true}}));
    gw().on("/auth/security/enroll/start", Reply::json({{"ok", true}, {"setup", "su-4"}, {"options", json::object()}}));
    status({{"available", true}, {"enabled", true}});
    runAndWait(*m, [](NativeSecurityModel& x) { x.appleReauthenticate(); });
    EXPECT_EQ(appleRuns, 3);
    EXPECT_EQ(m->page(), Page::enroll);
    EXPECT_EQ(m->note(), "Identity confirmed. Finish setting up your passkey below.");
    EXPECT_EQ(sent("/auth/security/enroll/start").at(0), json({{"method", "passkey"}, {"session", "s-1"}}));
}

TEST_F(SecurityModelTest, OneOperationAtATime) {
    status({{"available", true}});
    gw().on("/auth/security/status",
            Reply::json({{"ok", true}, {"available", true}}).after(std::chrono::milliseconds(300)));
    auto m = model();
    m->run([](NativeSecurityModel& x) { x.refresh(); });
    m->run([](NativeSecurityModel& x) { x.refresh(); });
    EXPECT_TRUE(m->busy());
    EXPECT_FALSE(m->canClose()) << "no closing while an operation works";
    m->close();
    ASSERT_TRUE(eventually([&] { return !m->busy(); }, std::chrono::seconds(20)));
    EXPECT_EQ(gw().requests("/auth/security/status").size(), 1u) << "the second tap was dropped";
    EXPECT_TRUE(completions.empty());
}

TEST_F(SecurityModelTest, AHeldSignInEndsWithTheVerifyAnswer) {
    gw().on("/auth/security/challenge/options", Reply::json({{"methods", {{"recovery", true}}}}));
    auto m = model(std::nullopt, "p-1");
    EXPECT_EQ(m->page(), Page::verify);
    EXPECT_TRUE(m->isSignIn());
    m->load();
    EXPECT_TRUE(m->allows("recovery"));

    gw().on("/auth/security/challenge/verify", Reply::json({{"ok", true}, {"error", "Code already used."}}));
    m->setCode("rc-1");
    runAndWait(*m, [](NativeSecurityModel& x) { x.verify("recovery"); });
    EXPECT_EQ(m->note(), "Code already used.") << "ok without a session is no success";
    gw().on("/auth/security/challenge/verify", Reply::json({{"ok", true}}));
    runAndWait(*m, [](NativeSecurityModel& x) { x.verify("recovery"); });
    EXPECT_EQ(m->note(), "Verification did not finish. Try again.");

    // Options without methods offer nothing, and a passkey needs options.
    gw().on("/auth/security/challenge/options", Reply::json({{"ok", true}}));
    m->load();
    EXPECT_EQ(m->verificationMethods(), json::object());
    runAndWait(*m, [](NativeSecurityModel& x) { x.verify("passkey"); });
    EXPECT_EQ(m->note(), "Use your authenticator or a recovery code.");

    json done{{"ok", true}, {"session", "s-final"}, {"account", "a-1"}};
    gw().on("/auth/security/challenge/verify", Reply::json(done));
    runAndWait(*m, [](NativeSecurityModel& x) { x.verify("recovery"); });
    ASSERT_EQ(completions.size(), 1u);
    EXPECT_EQ(completions[0], done);
    EXPECT_TRUE(m->closed());
    m->close();
    EXPECT_EQ(completions.size(), 1u) << "a verified sign-in never completes with nothing";
}

TEST_F(SecurityModelTest, AnEmailCodeNeedsTheAccountsEmail) {
    status({{"available", true}});
    auto m = model();
    m->load();
    gw().clearLog();
    runAndWait(*m, [](NativeSecurityModel& x) { x.sendEmailCode(); });
    EXPECT_EQ(m->note(), "Close this screen and sign in again.");
    EXPECT_EQ(gw().requestCount(), 0u);

    status({{"available", true}, {"email", "coach@example.com"}});
    m->load();
    gw().on("/auth/start", Reply::json({{"ok", false}}));
    runAndWait(*m, [](NativeSecurityModel& x) { x.sendEmailCode(); });
    EXPECT_EQ(m->note(), "The email could not be sent. Try again.");
    // "Back" on the code page returns to the check with an empty code, at once.
    m->setCode("12");
    m->backToReauthentication();
    EXPECT_EQ(m->page(), Page::reauthenticate);
    EXPECT_EQ(m->code(), "");
}

TEST(SecurityModelValues, ShareTextAndCredentialIdentity) {
    EXPECT_EQ(NativeSecurityModel::shareText({"a", "b"}),
              "Tavik recovery codes\nKeep these private. Each code works once.\n\na\nb");
    EXPECT_EQ(securityCredentialID({{"id", "pk-1"}}), "pk-1");
    EXPECT_EQ(securityCredentialID({{"id", 7}}), "");
    EXPECT_EQ(securityCredentialID(json::object()), "");
}

}  // namespace
}  // namespace tavik::test
