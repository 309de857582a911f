#pragma once
// The fixtures of the tests that talk to the loopback test gateway.
//
// `LoopbackGatewayTest`: a fresh home and a gateway (plain HTTP unless `mode`
// says otherwise), for the HTTP layer itself.
// `GatewayTest`: the same machine signed in, the gateway address in the
// preferences and short waits, for everything that asks the gateway.
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/platform/preferences.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

namespace tavik::test {

class LoopbackGatewayTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = std::make_unique<TempHome>();
        gateway_ = std::make_unique<TestGateway>(mode());
    }
    void TearDown() override {
        gateway_.reset();
        home_.reset();
    }
    virtual TestGateway::Mode mode() const { return TestGateway::Mode::plain; }

    TestGateway& gw() { return *gateway_; }
    TempHome& home() { return *home_; }

private:
    std::unique_ptr<TempHome> home_;
    std::unique_ptr<TestGateway> gateway_;
};

class GatewayTest : public LoopbackGatewayTest {
protected:
    void SetUp() override {
        LoopbackGatewayTest::SetUp();
        waitAtMost(std::chrono::seconds(5));
        pointAt(gw().baseUrl());
        AccountCredential c;
        c.token = "tok-123";
        c.email = "Coach@Example.com";
        signIn(c);
    }
    void TearDown() override {
        AccountCredential::installSource(nullptr);
        GatewayLimits::set(GatewayLimits{});
        LoopbackGatewayTest::TearDown();
    }

    // Every gateway wait; tests about a server that never answers shorten it.
    void waitAtMost(std::chrono::milliseconds wait) {
        GatewayLimits limits;
        limits.call = limits.text = limits.watch = limits.stream = limits.usage = limits.account = wait;
        limits.maxAnswerBytes = 1024 * 1024;
        GatewayLimits::set(limits);
    }

    void pointAt(const std::string& base) { Preferences::standard().set(GatewayAddress::kPreferenceKey, base); }
    void signIn(AccountCredential c) {
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
    }
    void signOut() { AccountCredential::installSource(nullptr); }
};

}  // namespace tavik::test
