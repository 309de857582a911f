#pragma once
// The automation store's fixture signed in as the workspace owner, with the
// loopback gateway playing the server engine: "/automations/put" takes every
// definition unless a test says how many to leave out, the other engine
// paths answer {"ok": true}.
#include "automation_store_fixture.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/platform/preferences.h"
#include "core/store/workspace_access.h"
#include "support/test_gateway.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {

using nlohmann::json;

class AutomationExchangeFixture : public AutomationStoreFixture {
protected:
    void SetUp() override {
        AutomationStoreFixture::SetUp();
        WorkspaceAccess::resetForTesting();
        GatewayLimits limits;
        limits.call = std::chrono::seconds(10);
        GatewayLimits::set(limits);
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gw.baseUrl());
        signIn(std::nullopt);
        gw.on("/automations/put", [this](const GatewayRequest& r) {
            const auto sent = static_cast<std::int64_t>(r.json.value("automations", json::array()).size());
            return Reply::json({{"ok", true}, {"written", sent - leaveOut.load()}});
        });
        for (const char* path : {"/automations/facts", "/automations/fire", "/automations/pull"})
            gw.on(path, Reply::json({{"ok", true}}));
    }
    void TearDown() override {
        AutomationStoreFixture::TearDown();
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        WorkspaceAccess::resetForTesting();
    }

    // Without a team the account is the workspace's owner; a member of a
    // team holds `role` and, without a grant, no "automations".
    void signIn(std::optional<std::string> role) {
        AccountCredential c;
        c.token = "tok-automations";
        c.email = "coach@example.com";
        if (role) {
            c.team = "team_1";
            c.role = role;
        }
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }

    // Moves the debounce timers on, after the main-thread work that sets them.
    void advance(double seconds) {
        MainThread::drain();
        timers.advance(seconds);
    }
    // The bodies the engine received on `path`, in order.
    std::vector<json> bodies(const std::string& path) const {
        std::vector<json> out;
        for (const auto& r : gw.requests(path)) out.push_back(r.json);
        return out;
    }
    // A ready automation: a first message starts one message step.
    std::string readyAutomation(const std::string& name) {
        const auto id = store.create(name, "first_dm", {});
        EXPECT_TRUE(id);
        EXPECT_TRUE(store.addNode(id.value_or(""), "message", {{"text", "Hello"}}));
        return id.value_or("");
    }

    TestGateway gw;
    // How many definitions the engine says it did not write.
    std::atomic<std::int64_t> leaveOut{0};
};

}  // namespace tavik::test
