#pragma once
// Account tests: a fresh home, the loopback gateway playing the sign-in
// side, and the real keyring of the test session (skipped without one). The
// account's keyring items are cleared before and after each test.
#include "core/account/account.h"
#include "core/account/account_credential_store.h"
#include "core/account/saved_session.h"
#include "core/gateway/account_credential.h"
#include "core/store/secrets.h"
#include "core/util/main_thread.h"
#include "support/test_gateway_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace tavik::test {

using nlohmann::json;

class AccountTest : public GatewayTest {
protected:
    void SetUp() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "needs a D-Bus session with a keyring";
        GatewayTest::SetUp();
        forget();
        Account::resetClosedForTesting();
        AccountCredentialStore::install();
    }
    void TearDown() override {
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
        MainThread::drain();
        forget();
        Account::resetClosedForTesting();
        GatewayTest::TearDown();
    }
    static void forget() {
        Secrets::remove(SavedSession::kSessionItem);
        Secrets::remove(SavedSession::kIdentityItem);
        AccountCredentialStore::erase();
    }

    // A model whose process opened the workspace of `workspace`; restarts,
    // restores and the analytics connection are recorded, not done.
    std::unique_ptr<Account> model(std::string workspace = "coach@example.com") {
        Account::Options o;
        o.workspaceEmail = [workspace] { return std::optional(workspace); };
        o.relaunch = [this] { ++relaunches; };
        o.restoreNeeded = [] { return false; };
        o.connectAnalytics = [](const std::string&, const std::string&) {};
        o.applePause = [](std::chrono::milliseconds) {};
        return std::make_unique<Account>(std::move(o));
    }

    // The gateway's answer to a good code.
    static json goodAnswer(const std::string& session = "s-1") {
        return {{"ok", true},       {"session", session},  {"account", "a-1"},          {"email", "coach@example.com"},
                {"token", "tok-9"}, {"name", "Coach Kim"}, {"business", "Kim Coaching"}};
    }
    void answerCodes(const json& answer) {
        gw().on("/auth/start", Reply::json({{"ok", true}}));
        gw().on("/auth/verify", Reply::json(answer));
    }

    static std::optional<std::string> keyring(const char* item) { return Secrets::read(item); }

    int relaunches = 0;
};

}  // namespace tavik::test
