#include "core/health/ops_report.h"
#include "core/gateway/account_credential.h"
#include "core/health/health_log.h"
#include "core/health/test_mode.h"
#include "core/platform/app_info.h"
#include "core/store/usage_counters.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tavik {
using nlohmann::json;
using test::Reply;
using namespace std::chrono_literals;

class VitalsTest : public ::testing::Test {
protected:
    void SetUp() override {
        HealthLog::shared().resetForTesting();
        MainThread::drain();
        gateway.on("/vitals", Reply::json(json::object()));
        signIn("tok-1");
        TestMode::shared().setOn(false);
        TestMode::shared().setMute(false);
    }
    void TearDown() override {
        AccountCredential::installSource(nullptr);
        TestMode::shared().setOn(false);
        HealthLog::shared().resetForTesting();
        MainThread::drain();
    }
    void signIn(std::optional<std::string> token) {
        AccountCredential::installSource([token]() -> std::optional<AccountCredential> {
            AccountCredential c;
            c.token = token;
            return c;
        });
    }
    test::TempHome home;
    test::TestGateway gateway;
    UsageCounters counters{home.path() / "usage.json"};
    OpsReport::Options options() { return {&counters, 8s, 1h, address()}; }
    std::string address() const { return gateway.baseUrl() + "/vitals"; }
    OpsReport vitals{options()};
};

TEST_F(VitalsTest, ReportCarriesTheSnapshotAndOnlyCodesOfTheNotes) {
    counters.bump("launches", 1);
    counters.bump("boards.created", 2);
    HealthLog::shared().note("storewatch", "FOREIGN WRITE to history.sqlite — data_version 3 → 4", true);
    HealthLog::shared().note("secrets", "Keychain write failed: -25299", true);
    HealthLog::shared().note("", "!!!", false);
    vitals.report();

    auto seen = gateway.requests("/vitals");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
    auto body = seen[0].json;
    std::set<std::string> keys;
    for (auto& [k, v] : body.items()) keys.insert(k);
    EXPECT_EQ(keys, (std::set<std::string>{"token", "machineId", "version", "os", "launches", "degraded", "counters",
                                           "errors"}));
    EXPECT_EQ(body["token"], "tok-1");
    EXPECT_EQ(body["machineId"], AccountCredential::deviceId());
    EXPECT_EQ(body["version"], AppInfo::version());
    EXPECT_FALSE(body["os"].get<std::string>().empty());
    EXPECT_EQ(body["launches"], 1);
    EXPECT_EQ(body["degraded"], json({"secrets", "storewatch"}));
    EXPECT_EQ(body["counters"]["boards.created"], 2);
    EXPECT_TRUE(body["counters"].contains("first.boards.created"));
    auto recent = HealthLog::shared().recent();
    ASSERT_EQ(body["errors"].size(), 3u);
    EXPECT_EQ(body["errors"][0], json({{"subsystem", "storewatch"},
                                       {"code", "foreign-write-to-history"},
                                       {"at", recent[0]["at"].get<double>() * 1000}}));
    EXPECT_EQ(body["errors"][1]["code"], "keychain-write-failed-25299");
    EXPECT_EQ(body["errors"][2], json({{"subsystem", ""}, {"code", ""}, {"at", recent[2]["at"].get<double>() * 1000}}));
    EXPECT_EQ(seen[0].body.find("FOREIGN"), std::string::npos) << "messages themselves never leave";
}

TEST_F(VitalsTest, NothingGoesOutSignedOutOrInTestMode) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        bool signedIn, testOnly;
    };
    for (auto c : {Case{"signed out", std::nullopt, false, false}, Case{"empty token", "", true, false},
                   Case{"test only", "tok", true, true}}) {
        SCOPED_TRACE(c.name);
        if (c.signedIn)
            signIn(c.token);
        else
            AccountCredential::installSource(nullptr);
        TestMode::shared().setOn(c.testOnly);
        vitals.report();
        EXPECT_EQ(gateway.requestCount(), 0u);
        EXPECT_TRUE(counters.counts().empty()) << "\"launches\" is not touched";
    }
}

TEST_F(VitalsTest, FreshMachineSendsLaunchesEvenWithoutACountersFile) {
    vitals.report();
    ASSERT_EQ(gateway.requests("/vitals").size(), 1u);
    auto body = gateway.requests("/vitals")[0].json;
    EXPECT_EQ(body["launches"], 0);
    EXPECT_EQ(body["counters"], json({{"launches", 0}}));
    EXPECT_EQ(body["errors"], json::array());
    EXPECT_EQ(body["degraded"], json::array());
}

TEST_F(VitalsTest, FirstReportAfterTheDelayThenEveryInterval) {
    gateway.on("/vitals", Reply::text("not json", 500));  // the answer changes nothing
    tavik::ManualClock clock;
    {
        OpsReport timed(OpsReport::Options{&counters, 100ms, 50ms, address(), &clock});
        timed.start();
        timed.start();
        timed.settle();
        clock.advance(0.09);
        timed.settle();
        EXPECT_EQ(gateway.requestCount(), 0u) << "nothing before the first delay";
        clock.advance(0.02);
        timed.settle();
        EXPECT_EQ(gateway.requests("/vitals").size(), 1u) << "one report however often it was started";
        clock.advance(0.04);  // the interval counts from the end of the report
        timed.settle();
        EXPECT_EQ(gateway.requests("/vitals").size(), 1u);
        clock.advance(0.02);
        timed.settle();
        EXPECT_EQ(gateway.requests("/vitals").size(), 2u);
    }
    clock.advance(1);
    EXPECT_EQ(gateway.requests("/vitals").size(), 2u) << "reporting ends with its owner";
}

TEST(VitalsCodeTest, FirstFourWordsInLowerCase) {
    EXPECT_EQ(OpsReport::code("Keychain write failed: -25299"), "keychain-write-failed-25299");
    EXPECT_EQ(OpsReport::code("could not save chats.json: No such file"), "could-not-save-chats");
    EXPECT_EQ(OpsReport::code("?!... —"), "");
    EXPECT_EQ(OpsReport::code(""), "");
    EXPECT_EQ(OpsReport::code("  two  words "), "two-words");
    EXPECT_EQ(OpsReport::code("Échec d’écriture"), "échec-d-écriture");
    // Combining marks belong to their word: "Café" with a combining acute, a
    // Devanagari word with vowel signs and a virama.
    EXPECT_EQ(OpsReport::code("Cafe\u0301 closed"), "cafe\u0301-closed");
    EXPECT_EQ(OpsReport::code("नमस्ते दुनिया ok"), "नमस्ते-दुनिया-ok");
}

TEST_F(VitalsTest, APlainHttpAddressOnAnotherMachineNeverSeesTheToken) {
    OpsReport elsewhere(OpsReport::Options{&counters, 8s, 1h, "http://vitals.example.com/vitals"});
    elsewhere.report();
    EXPECT_TRUE(counters.counts().empty());
}

}  // namespace tavik
