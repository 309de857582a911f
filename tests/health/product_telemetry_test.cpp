// Product telemetry against two loopback servers: the gateway answering the
// configuration, and the analytics service's ingestion host.
#include "core/platform/preferences.h"

#include "telemetry_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>

namespace tavik {
using nlohmann::json;
using test::Reply;
using namespace std::chrono_literals;

TEST_F(TelemetryTest, ConnectSetsUpAndSendsAppOpenedFirstThenTheBuffered) {
    gateway.on("/analytics/product-config", Reply::json(answer).after(300ms));
    auto pending = std::async(std::launch::async, [&] { return connect(); });
    ASSERT_TRUE(gateway.waitForRequests(1, 5s));
    for (int i = 0; i < 55; ++i) telemetry.record(ProductEvent::leadOpened, {{"count", double(i)}});
    ASSERT_TRUE(pending.get());
    EXPECT_EQ(gateway.requests()[0].json, json({{"session", "s-1"}}));

    flushByClock();
    auto events = received();
    // identify and the workspace group come from the client itself, then app_opened, then 50 buffered.
    ASSERT_EQ(events.size(), 3u + 50u);
    EXPECT_EQ(events[0]["event"], "$identify");
    EXPECT_EQ(events[0]["distinct_id"], kDistinct);
    EXPECT_EQ(events[1]["event"], "$groupidentify");
    EXPECT_EQ(events[2]["event"], "app_opened");
    EXPECT_EQ(events[3]["properties"]["count"], 0.0);
    EXPECT_EQ(events[52]["properties"]["count"], 49.0);
    auto& props = events[2]["properties"];
    EXPECT_EQ(props["workspace_id"], kWorkspace);
    EXPECT_EQ(props["role"], "owner");
    EXPECT_EQ(props["plan"], "other");
    EXPECT_EQ(props["schema_version"], 1);
    EXPECT_EQ(props["$geoip_disable"], true);
    EXPECT_TRUE(props["$ip"].is_null());
    EXPECT_EQ(props["$groups"], json({{"workspace", kWorkspace}}));
    EXPECT_EQ(ingest.requests("/batch/")[0].json["api_key"], "phc_abc");
}

TEST_F(TelemetryTest, BatchesOfTwentyQueueOfFiveHundredFlushEveryThirtySeconds) {
    ASSERT_TRUE(connect());
    flushByClock();
    received();
    ingest.clearLog();

    for (int i = 0; i < 45; ++i) telemetry.record(ProductEvent::messageSent, {{"kind", "text"}});
    auto batches = [&] {
        telemetry.client().waitForSends();
        std::vector<size_t> sizes;
        for (auto& r : ingest.requests("/batch/")) sizes.push_back(r.json["batch"].size());
        return sizes;
    };
    EXPECT_EQ(batches(), (std::vector<size_t>{20, 20}));
    clock.advance(29);
    telemetry.client().tick();
    EXPECT_EQ(batches(), (std::vector<size_t>{20, 20}));
    clock.advance(1);
    telemetry.client().tick();
    EXPECT_EQ(batches(), (std::vector<size_t>{20, 20, 5}));

    // While the service refuses, batches go back to the queue, which keeps the newest 500.
    ingest.clearLog();
    ingest.on("/batch/", Reply::json({{"error", "busy"}}, 503));
    for (int i = 0; i < 620; ++i) telemetry.record(ProductEvent::draftRequested, {{"count", double(i)}});
    telemetry.client().waitForSends();
    EXPECT_EQ(telemetry.client().queued(), 500u);
    ingest.on("/batch/", Reply::json({{"status", 1}}));
    ingest.clearLog();
    flushByClock();
    auto events = received();
    ASSERT_EQ(events.size(), 500u);
    EXPECT_EQ(events.front()["properties"]["count"], 120.0);
    EXPECT_EQ(events.back()["properties"]["count"], 619.0);
}

TEST_F(TelemetryTest, AnswersThatLeaveTelemetryOff) {
    struct Case {
        const char* name;
        std::function<void(json&)> change;
    };
    std::vector<Case> cases = {
        {"enabled false", [](json& a) { a["enabled"] = false; }},
        {"enabled missing", [](json& a) { a.erase("enabled"); }},
        {"key without prefix", [](json& a) { a["projectToken"] = "abc_123"; }},
        {"host not built in", [](json& a) { a["host"] = "https://collector.example.com"; }},
        {"distinct id not a UUID", [](json& a) { a["distinctId"] = "user-7"; }},
        {"workspace id not a UUID", [](json& a) { a["workspaceId"] = 42; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        json a = answer;
        c.change(a);
        gateway.on("/analytics/product-config", Reply::json(a));
        EXPECT_FALSE(connect("s-" + std::string(c.name)));
        EXPECT_FALSE(telemetry.ready());
        EXPECT_EQ(telemetry.session(), std::nullopt);
    }
    gateway.on("/analytics/product-config", Reply::json(answer, 500));
    EXPECT_FALSE(connect());
    gateway.on("/analytics/product-config", Reply::text("[]"));
    EXPECT_FALSE(connect());
    telemetry.record(ProductEvent::leadOpened, json::object());
    flushByClock();
    EXPECT_EQ(ingest.requestCount(), 0u);
}

TEST_F(TelemetryTest, NothingAtAllInTestModeSignedOutOrSwitchedOff) {
    EXPECT_FALSE(telemetry.connect("s-1", gateway.baseUrl(), true));  // internal build
    EXPECT_FALSE(telemetry.connect(std::nullopt, gateway.baseUrl(), false));
    EXPECT_FALSE(telemetry.connect("", gateway.baseUrl(), false));
    TestMode::shared().setOn(true);
    EXPECT_FALSE(connect());
    TestMode::shared().setOn(false);
    telemetry.setDisabled(true);
    EXPECT_FALSE(connect());
    EXPECT_EQ(gateway.requestCount(), 0u);

    // Switched on and working, then the test-only mode or the user's switch stops what is queued.
    telemetry.setDisabled(false);
    ASSERT_TRUE(connect());
    TestMode::shared().setOn(true);
    telemetry.record(ProductEvent::leadOpened, json::object());
    flushByClock();
    EXPECT_TRUE(received().empty());
    TestMode::shared().setOn(false);
    telemetry.record(ProductEvent::leadOpened, json::object());
    telemetry.setDisabled(true);
    flushByClock();
    EXPECT_TRUE(received().empty());
    telemetry.record(ProductEvent::leadOpened, json::object());  // stopped: dropped
    EXPECT_EQ(telemetry.client().queued(), 0u);
}

TEST_F(TelemetryTest, SessionsAndLateAnswers) {
    ASSERT_TRUE(connect("s-1"));
    EXPECT_TRUE(connect("s-1"));
    EXPECT_EQ(gateway.requestCount(), 1u) << "the same session asks nothing";
    ASSERT_TRUE(connect("s-2"));
    EXPECT_EQ(gateway.requestCount(), 2u);

    // Signed out while the answer is on its way: the late answer sets nothing up.
    telemetry.stop();
    gateway.on("/analytics/product-config", Reply::json(answer).after(300ms));
    auto pending = std::async(std::launch::async, [&] { return connect("s-3"); });
    ASSERT_TRUE(gateway.waitForRequests(3, 5s));
    telemetry.stop();
    EXPECT_FALSE(pending.get());
    EXPECT_FALSE(telemetry.ready());
    EXPECT_FALSE(telemetry.client().isSetUp());
}

TEST_F(TelemetryTest, ScreensAndTheStaticEntryPointsClean) {
    ASSERT_TRUE(connect());
    flushByClock();
    received();
    ingest.clearLog();
    telemetry.showScreen(ProductTelemetryFields::screenName("Inbox"));
    telemetry.showScreen(ProductTelemetryFields::screenName("Inbox"));
    telemetry.showScreen(ProductTelemetryFields::screenName("Secret admin"));
    telemetry.client().capture("$screen", {{"$screen_name", "x"}});  // the client's own: never sent
    telemetry.client().capture("message_send_requested",
                               {{"kind", "sticker"}, {"text", "hello there"}, {"$os", "Linux"}, {"count", 3}});
    flushByClock();
    auto events = received();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["properties"]["screen"], "Inbox");
    EXPECT_EQ(events[1]["properties"]["screen"], "Other");
    auto& props = events[2]["properties"];
    EXPECT_EQ(props["kind"], "other");
    EXPECT_FALSE(props.contains("text"));
    EXPECT_FALSE(props.contains("count")) << "an integer count is not accepted";
    EXPECT_EQ(props["$os"], "Linux");
}

TEST(TelemetryFieldsTest, PropertyAllowList) {
    struct Case {
        json in;
        json out;
    };
    for (auto& c : std::vector<Case>{
             {{{"kind", "sticker"}}, {{"kind", "other"}}},
             {{{"kind", 3}}, json::object()},
             {{{"deep", "yes"}}, json::object()},
             {{{"deep", "true"}}, {{"deep", "true"}}},
             {{{"screen", "Admin"}}, json::object()},
             {{{"screen", "Other"}}, {{"screen", "Other"}}},
             {{{"stage", "Won"}}, {{"stage", "other"}}},
             {{{"error_code", "boom"}}, json::object()},
             {{{"operation", "handoff"}}, {{"operation", "handoff"}}},
             {{{"count", -1.0}}, json::object()},
             {{{"count", std::numeric_limits<double>::infinity()}}, json::object()},
             {{{"count", 2e9}}, json::object()},
             {{{"count", 0.0}}, {{"count", 0.0}}},
             {{{"duration_ms", 1e9}}, {{"duration_ms", 1e9}}},
             {{{"count", -0.0}}, {{"count", 0.0}}},
             {{{"edited", "true"}}, json::object()},
             {{{"edited", false}}, {{"edited", false}}},
             {{{"email", "a@b.c"}}, json::object()},
         }) {
        EXPECT_EQ(ProductTelemetryFields::clean(c.in), c.out) << c.in.dump();
    }
}

TEST(TelemetryFieldsTest, ExceptionsLoseSourceAndFolders) {
    json report = {{"$exception_list",
                    {{{"type", "SIGSEGV"},
                      {"value", "secret text"},
                      {"stacktrace",
                       {{"frames",
                         {{{"filename", "/home/ana/src/tavik/inbox.cpp"},
                           {"abs_path", "/home/ana/src/tavik/inbox.cpp"},
                           {"vars", {{"token", "x"}}},
                           {"context_line", "auto t = token;"},
                           {"pre_context", {"a"}},
                           {"post_context", {"b"}},
                           {"lineno", 12}}}}}}}}},
                   {"$debug_images", {{{"code_file", "/usr/lib/libtavik.so"}, {"debug_file", 7}}}}};
    auto event = ProductTelemetryFields::beforeSend({{"event", "$exception"}, {"properties", report}});
    ASSERT_TRUE(event);
    auto frame = (*event)["properties"]["$exception_list"][0]["stacktrace"]["frames"][0];
    EXPECT_EQ(frame, json({{"filename", "inbox.cpp"}, {"lineno", 12}}));
    EXPECT_FALSE((*event)["properties"]["$exception_list"][0].contains("value"));
    EXPECT_EQ((*event)["properties"]["$debug_images"][0], json({{"code_file", "libtavik.so"}, {"debug_file", 7}}));
    EXPECT_FALSE(ProductTelemetryFields::beforeSend({{"event", "$pageview"}, {"properties", json::object()}}));
    EXPECT_EQ(allProductEvents().size(), 28u);
    EXPECT_EQ(productEventNamed("login"), ProductEvent::signIn);
    EXPECT_EQ(productEventNamed("Login"), std::nullopt);
}

}  // namespace tavik
