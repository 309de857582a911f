// The entry points around sign-in: a held sign-in finished in the sheet, the
// protection offer after sign-in, "manage security", and the one-sheet rule.
// The flows run on a worker, as the account runs them; the test thread plays
// the main thread.
#include "account_fixture.h"
#include "security_fixture.h"

#include "core/account/native_security_error.h"

#include <future>

namespace tavik::test {
namespace {

using namespace std::chrono_literals;

// Plays the main thread until `done` holds.
bool pump(const std::function<bool()>& done) {
    return eventually(
        [&] {
            MainThread::drain();
            return done();
        },
        20s);
}

template <typename F>
auto onWorker(F work) {
    return std::async(std::launch::async, std::move(work));
}

template <typename T>
T finish(std::future<T>& flow) {
    EXPECT_TRUE(pump([&] { return flow.wait_for(0s) == std::future_status::ready; }));
    return flow.get();
}

std::string failureOf(std::future<json>& flow) {
    try {
        finish(flow);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

class EntryPointsTest : public SecurityTest {
protected:
    void SetUp() override {
        SecurityTest::SetUp();
        if (IsSkipped()) return;
        NativeAccountSecurity::installHost(host);
    }
    // The sheet on show once its first load is done.
    std::shared_ptr<NativeSecurityModel> shownSheet() {
        std::shared_ptr<NativeSecurityModel> m;
        EXPECT_TRUE(pump([&] { return (m = host->current()) && !m->busy(); }));
        return m;
    }
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
};

TEST_F(EntryPointsTest, AHeldSignInIsFinishedInTheSheetOrFails) {
    const json held{{"mfaRequired", true}, {"pending", "p-1"}};
    gw().on("/auth/security/challenge/options", Reply::json({{"methods", {{"authenticator", true}}}}));

    // Closed without finishing: the sign-in fails, the completion ran once.
    auto flow = onWorker([&] { return NativeAccountSecurity::completeIfNeeded(held, post()); });
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->page(), NativeSecurityModel::Page::verify);
    EXPECT_FALSE(sheet->session());
    EXPECT_EQ(sent("/auth/security/challenge/options").at(0), json({{"pending", "p-1"}}));
    sheet->close();
    sheet->close();
    EXPECT_EQ(failureOf(flow), "Sign-in was canceled.");
    EXPECT_EQ(host->takenDown, 1);
    EXPECT_FALSE(NativeAccountSecurity::sheetOpen());
    sheet.reset();

    // Verified: the verify answer is the sign-in answer from now on.
    const json verified{{"ok", true}, {"session", "s-2"}, {"account", "a-1"}};
    gw().on("/auth/security/challenge/verify", Reply::json(verified));
    flow = onWorker([&] { return NativeAccountSecurity::completeIfNeeded(held, post()); });
    sheet = shownSheet();
    sheet->setCode("123456");
    sheet->run([](NativeSecurityModel& m) { m.verify("authenticator"); });
    EXPECT_EQ(finish(flow), verified);
    EXPECT_EQ(host->shown, 2);
}

TEST_F(EntryPointsTest, OnlyAHeldAnswerWithAPendingTokenOpensTheSheet) {
    struct Case {
        const char* name;
        json answer;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"held without pending", {{"mfaRequired", true}}, "Sign in again to verify your account."},
        {"not held", {{"ok", true}, {"session", "s"}, {"mfaRequired", false}}, ""},
        {"no flag", {{"ok", true}, {"session", "s"}}, ""},
        {"flag as text", {{"mfaRequired", "true"}, {"pending", "p"}}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string failure;
        try {
            EXPECT_EQ(NativeAccountSecurity::completeIfNeeded(c.answer, post()), c.answer);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        EXPECT_EQ(failure, c.failure);
    }
    EXPECT_EQ(host->shown, 0);
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(EntryPointsTest, TheOfferFollowsTheStatus) {
    const json answer{{"ok", true}, {"session", "s-9"}, {"account", "a-1"}};
    struct Case {
        const char* name;
        Reply status;
        bool offered;
    };
    const std::vector<Case> cases{
        {"enabled missing", Reply::json({{"ok", true}, {"available", true}}), false},
        {"enabled false", Reply::json({{"ok", true}, {"available", true}, {"enabled", false}}), true},
        {"not available", Reply::json({{"ok", true}, {"available", false}, {"enabled", false}}), false},
        {"enabled", Reply::json({{"ok", true}, {"available", true}, {"enabled", true}}), false},
        {"not ok", Reply::json({{"available", true}, {"enabled", false}}), false},
        {"status fails", Reply::json({{"error", "down"}}, 503), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw().clearLog();
        gw().on("/auth/security/status", c.status);
        const int before = host->shown;
        auto flow = onWorker([&] { return NativeAccountSecurity::offerProtectionIfNeeded(answer, post()); });
        if (c.offered) {
            auto sheet = shownSheet();
            ASSERT_TRUE(sheet);
            EXPECT_TRUE(sheet->offer());
            EXPECT_EQ(sheet->session(), "s-9");
            sheet->close();
        }
        EXPECT_EQ(finish(flow), answer) << "the sign-in answer is never changed";
        EXPECT_EQ(host->shown - before, c.offered ? 1 : 0);
        EXPECT_EQ(sent("/auth/security/status").at(0), json({{"session", "s-9"}}));
    }
    // No session, no status request.
    gw().clearLog();
    EXPECT_EQ(NativeAccountSecurity::offerProtectionIfNeeded({{"mfaRequired", true}}, post()),
              json({{"mfaRequired", true}}));
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(EntryPointsTest, OneSheetAtATimeAndNoneWithoutAWindow) {
    status({{"available", true}, {"enabled", false}});
    const json answer{{"ok", true}, {"session", "s-9"}};
    auto offer = onWorker([&] { return NativeAccountSecurity::offerProtectionIfNeeded(answer, post()); });
    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);

    auto second = onWorker([&] {
        NativeAccountSecurity::manage("s-9", post());
        return json();
    });
    EXPECT_EQ(failureOf(second), "Finish the account security screen first.");
    EXPECT_TRUE(NativeAccountSecurity::sheetOpen());
    sheet->run([](NativeSecurityModel& m) { m.refresh(); });
    EXPECT_TRUE(pump([&] { return !sheet->busy(); }));
    EXPECT_EQ(sheet->note(), std::nullopt) << "the open sheet keeps working";
    sheet->close();
    EXPECT_EQ(finish(offer), answer);

    host->hasWindow = false;
    auto noWindow = onWorker([&] {
        NativeAccountSecurity::manage("s-9", post());
        return json();
    });
    EXPECT_EQ(failureOf(noWindow), "Open Tavik to manage account security.");
    EXPECT_FALSE(NativeAccountSecurity::sheetOpen());
    NativeAccountSecurity::installHost(nullptr);
    EXPECT_THROW(NativeAccountSecurity::manage("s-9", post()), NativeSecurityError);
}

// The whole way: a sign-in by e-mail code that the server holds ends signed in
// with the session of the verify answer.
class HeldSignInTest : public AccountTest {
protected:
    void TearDown() override {
        NativeAccountSecurity::installHost(nullptr);
        AccountTest::TearDown();
    }
};

TEST_F(HeldSignInTest, TheVerifyAnswerBecomesTheSignInAnswer) {
    auto host = std::make_shared<RecordingHost>();
    NativeAccountSecurity::installHost(host);
    answerCodes({{"mfaRequired", true}, {"pending", "p-7"}});
    gw().on("/auth/security/challenge/options", Reply::json({{"methods", {{"recovery", true}}}}));
    gw().on("/auth/security/challenge/verify", Reply::json(goodAnswer("s-verified")));
    gw().on("/auth/security/status", Reply::json({{"ok", true}, {"available", true}, {"enabled", true}}));

    auto account = model();
    auto flow = onWorker([&] {
        account->verify("coach@example.com", "1", false);
        return json();
    });
    std::shared_ptr<NativeSecurityModel> sheet;
    ASSERT_TRUE(pump([&] { return (sheet = host->current()) && !sheet->busy(); }));
    sheet->setCode("  rc-1 ");
    sheet->run([](NativeSecurityModel& m) { m.verify("recovery"); });
    sheet.reset();
    finish(flow);
    EXPECT_EQ(gw().requests("/auth/security/challenge/verify").at(0).json,
              json({{"pending", "p-7"}, {"method", "recovery"}, {"code", "rc-1"}}));
    ASSERT_TRUE(account->session());
    EXPECT_EQ(account->session()->id, "s-verified");
    EXPECT_EQ(gw().requests("/auth/security/status").at(0).json, json({{"session", "s-verified"}}));
}

}  // namespace
}  // namespace tavik::test
