#pragma once
// A signed-in machine talking to the loopback test gateway: a fresh home, the
// gateway address in the preferences, an installed credential and short waits.
#include "core/gateway/account_credential.h"
#include "core/platform/preferences.h"
#include "core/gateway/gateway_limits.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tavik::test {

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        waitAtMost(std::chrono::seconds(5));
        gateway_ = std::make_unique<TestGateway>(mode());
        pointAt(gateway_->baseUrl());
        AccountCredential c;
        c.token = "tok-123";
        c.email = "Coach@Example.com";
        signIn(c);
    }
    void TearDown() override {
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        gateway_.reset();
        home_.reset();
    }
    virtual TestGateway::Mode mode() const { return TestGateway::Mode::plain; }

    // Every gateway wait; tests about a server that never answers shorten it.
    void waitAtMost(std::chrono::milliseconds wait) {
        GatewayLimits limits;
        limits.call = limits.text = limits.watch = limits.stream = limits.usage = limits.account = wait;
        limits.maxAnswerBytes = 1024 * 1024;
        GatewayLimits::set(limits);
    }

    void pointAt(const std::string& base) { Preferences::standard().set("tavik.gateway.url", base); }
    void signIn(AccountCredential c) {
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }
    void signOut() { AccountCredential::installSource(nullptr); }

    TestGateway& gw() { return *gateway_; }

private:
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TestGateway> gateway_;
};

}  // namespace tavik::test
