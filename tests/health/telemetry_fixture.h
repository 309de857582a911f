#pragma once
// Product telemetry against two loopback servers: the gateway answering the
// configuration, and the analytics service's ingestion host. Shared by the
// telemetry tests and the tests of what reports into it.
#include "core/health/analytics_client.h"
#include "core/health/product_telemetry.h"
#include "core/health/test_mode.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace tavik {
using nlohmann::json;

namespace {
constexpr const char* kDistinct = "8F2D1C3A-0B4E-4C5D-9E6F-7A8B9C0D1E2F";
constexpr const char* kWorkspace = "11111111-2222-4333-8444-555555555555";
}  // namespace

class TelemetryTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::drain();
        TestMode::shared().setOn(false);
        gateway.on("/analytics/product-config", test::Reply::json(answer));
        ingest.on("/batch/", test::Reply::json({{"status", 1}}));
    }
    void TearDown() override { TestMode::shared().setOn(false); }

    bool connect(const std::string& session = "s-1") { return telemetry.connect(session, gateway.baseUrl(), false); }
    // Every event the ingestion host received, in order.
    std::vector<json> received() {
        telemetry.client().waitForSends();
        std::vector<json> out;
        for (auto& r : ingest.requests("/batch/")) {
            for (auto& e : r.json["batch"]) out.push_back(e);
        }
        return out;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (auto& e : received()) out.push_back(e["event"]);
        return out;
    }
    void flushByClock() {
        clock.advance(30);
        telemetry.client().tick();
    }

    test::TempHome home;
    test::TestGateway gateway;
    test::TestGateway ingest;
    ManualClock clock;
    json answer = {
        {"enabled", true},           {"projectToken", "phc_abc"}, {"host", "HOST"},        {"distinctId", kDistinct},
        {"workspaceId", kWorkspace}, {"role", "owner"},           {"groupsEnabled", true}, {"extra", 1}};
    ProductTelemetry telemetry{clock, {{ingest.baseUrl(), ProductTelemetry::kEuHost}}};

public:
    TelemetryTest() { answer["host"] = ingest.baseUrl(); }
};

}  // namespace tavik
