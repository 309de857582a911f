#include "core/gateway/mind.h"

#include "core/store/usage_counters.h"
#include "core/util/clock.h"
#include "gateway_fixture.h"

#include <nlohmann/json.hpp>

#include <memory>

using namespace std::chrono_literals;
using nlohmann::json;
using tavik::AccountCredential;
using tavik::Mind;
using tavik::UsageCounters;
using tavik::test::CounterDelta;
using tavik::test::GatewayRequest;
using tavik::test::GatewayTest;
using tavik::test::Reply;

// A Mind of the test's own, with its own counters and clock.
class MindTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        counters = std::make_unique<UsageCounters>(home().path() / "usage.json");
        mind = std::make_unique<Mind>(Mind::Options{counters.get(), &clock});
    }
    void TearDown() override {
        mind.reset();
        counters.reset();
        GatewayTest::TearDown();
    }
    CounterDelta delta() const { return CounterDelta(*counters); }

    tavik::ManualClock clock;
    std::unique_ptr<UsageCounters> counters;
    std::unique_ptr<Mind> mind;
};

TEST(MindJobs, NamesShapesAndOrder) {
    ASSERT_EQ(Mind::allJobs().size(), 48u);
    EXPECT_EQ(Mind::jobName(Mind::allJobs().front()), "capture.weed");
    EXPECT_EQ(Mind::jobName(Mind::Job::osTagPick), "os.tagPick");
    EXPECT_EQ(Mind::jobName(Mind::Job::brainChat), "brain.chat");
    EXPECT_EQ(Mind::jobName(Mind::Job::businessKnowledgePreview), "business.knowledge.preview");
    EXPECT_EQ(Mind::jobName(Mind::allJobs().back()), "analysis.synthesis");
    std::set<std::string_view> names;
    for (auto job : Mind::allJobs()) {
        names.insert(Mind::jobName(job));
        bool tagPick = job == Mind::Job::osTag || job == Mind::Job::osTagPick;
        EXPECT_EQ(Mind::jobShape(job).has_value(), tagPick) << Mind::jobName(job);
    }
    EXPECT_EQ(names.size(), 48u);
    EXPECT_EQ(Mind::declineText("monthly allowance used"),
              "You have used this month's AI allowance. It resets at the start of the month.");
}

TEST_F(MindTest, TextWithInputsSendsTheJobAndReturnsTheTextAsReceived) {
    gw().on("/run", Reply::json({{"text", "  tagged\n"}, {"tier", "pro"}, {"grade", "A"}, {"model", "m1"}}));
    auto counters = delta();
    auto text = mind->askText(Mind::Job::osTag, json{{"thread", "t1"}}, 300);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "  tagged\n");
    EXPECT_EQ(mind->note(), "ok pro grade=A model=m1");
    EXPECT_EQ(mind->served(), Mind::Served::gateway);
    EXPECT_EQ(counters["gateway.served"], 1);
    EXPECT_EQ(counters["job.os.tag"], 1);
    EXPECT_EQ(counters["job.os.tag.failed"], 0);

    auto sent = gw().requests("/run").at(0).json;
    EXPECT_EQ(sent, json({{"job", "os.tag"},
                          {"maxTokens", 300},
                          {"shape", "extract"},
                          {"inputs", {{"thread", "t1"}}},
                          {"token", "tok-123"},
                          {"machineId", AccountCredential::deviceId()}}));
    EXPECT_FALSE(gw().requests("/run").at(0).header("Authorization"));
}

TEST_F(MindTest, TextWithSystemAndPromptAndANoteWithoutTierGradeOrModel) {
    gw().on("/run", Reply::json({{"text", "read it"}}));
    EXPECT_EQ(mind->askText(Mind::Job::resourceRead, "", "the document", 3000).value_or(""), "read it");
    EXPECT_EQ(mind->note(), "ok  grade=? model=?");
    auto sent = gw().requests("/run").at(0).json;
    EXPECT_EQ(sent["system"], "");
    EXPECT_EQ(sent["prompt"], "the document");
    EXPECT_FALSE(sent.contains("inputs"));
    EXPECT_FALSE(sent.contains("shape"));
    EXPECT_FALSE(sent.contains("knowledgeVersion"));
}

TEST_F(MindTest, FailedAnswersLeaveANoteAndCountButNeverThrow) {
    struct Case {
        const char* name;
        Reply reply;
        std::string note;
        std::vector<std::string> counted;
    };
    const std::vector<Case> cases{
        {"blank text", Reply::json({{"text", " \n\t"}}), "200 no text", {"gateway.failed"}},
        {"402 without reason",
         Reply::json(json::object(), 402),
         "402 declined",
         {"gateway.declined", "gateway.declined.declined"}},
        {"402 allowance used",
         Reply::json({{"error", "monthly allowance used"}}, 402),
         "402 monthly allowance used",
         {"gateway.declined", "gateway.declined.monthly_allowance_used"}},
        {"429", Reply::json({{"error", "slow down"}}, 429), "429 slow down", {"gateway.busy"}},
        {"500 not json", Reply::text("boom", 500), "500 no text", {"gateway.failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw().on("/run", c.reply);
        auto counters = delta();
        EXPECT_FALSE(mind->askText(Mind::Job::chatTitle, "s", "p", 50));
        EXPECT_EQ(mind->note(), c.note);
        EXPECT_EQ(mind->served(), Mind::Served::none);
        for (const auto& name : c.counted) EXPECT_EQ(counters[name], 1) << name;
        EXPECT_EQ(counters["job.chat.title"], 1);
        EXPECT_EQ(counters["job.chat.title.failed"], 1);
        EXPECT_EQ(counters["gateway.served"], 0);
    }
}

TEST_F(MindTest, CallsThatCannotBeMadeSendNothing) {
    gw().on("/run", Reply::json({{"text", "x"}}));
    auto counters = delta();

    signOut();
    EXPECT_FALSE(mind->askText(Mind::Job::osSummary, "s", "p", 10));
    EXPECT_EQ(mind->note(), "no account token");
    signIn([] {
        AccountCredential c;
        c.token = "tok";
        return c;
    }());

    // Not a URL, or a plain-http gateway elsewhere that would see the token.
    for (std::string base : {"nonsense", "http://gateway.example.com"}) {
        pointAt(base);
        EXPECT_FALSE(mind->askText(Mind::Job::osSummary, "s", "p", 10));
        EXPECT_EQ(mind->note(), "bad gateway url");
    }
    pointAt(gw().baseUrl());
    // Text that is not UTF-8 cannot be written as JSON: the call fails.
    EXPECT_FALSE(mind->askText(Mind::Job::osSummary, "s", std::string("\xc3\x28"), 10));
    EXPECT_EQ(mind->note(), "bad request body");

    EXPECT_EQ(gw().requestCount(), 0u);
    EXPECT_EQ(counters["job.os.summary"], 4);
    EXPECT_EQ(counters["job.os.summary.failed"], 4);

    // Nobody there: unreachable.
    pointAt("http://127.0.0.1:1");
    EXPECT_FALSE(mind->askText(Mind::Job::osSummary, "s", "p", 10));
    EXPECT_EQ(mind->note(), "unreachable");
    EXPECT_EQ(counters["gateway.unreachable"], 1);
}

TEST_F(MindTest, ASlowCallCountsSlowNotFailed) {
    gw().on("/run", [&](const GatewayRequest&) {
        clock.advance(31);
        return Reply::json({{"text", "done"}});
    });
    auto counters = delta();
    EXPECT_TRUE(mind->askText(Mind::Job::callTranscript, "", "audio", 10));
    EXPECT_EQ(counters["job.call.transcript"], 1);
    EXPECT_EQ(counters["job.call.transcript.slow"], 1);
    EXPECT_EQ(counters["job.call.transcript.failed"], 0);
}

TEST_F(MindTest, WatchSendsThePartsAndNotesTheDetailOfAFailure) {
    json parts = json::array({{{"inlineData", {{"mimeType", "image/png"}, {"data", "iVBOR"}}}}});
    gw().on("/run", Reply::json({{"text", "a keyword automation"}, {"tier", "vision"}}));
    EXPECT_EQ(mind->askWatch(Mind::Job::mediaWatch, "", parts, "automation", 6000).value_or(""),
              "a keyword automation");
    EXPECT_EQ(mind->note(), "ok vision");
    EXPECT_EQ(gw().requests("/run").at(0).json, json({{"job", "media.watch"},
                                                      {"system", ""},
                                                      {"parts", parts},
                                                      {"watch", "automation"},
                                                      {"maxTokens", 6000},
                                                      {"token", "tok-123"},
                                                      {"machineId", AccountCredential::deviceId()}}));

    gw().on("/run", Reply::json({{"error", "unreadable"}, {"detail", std::string(300, 'd')}}, 422));
    EXPECT_FALSE(mind->askWatch(Mind::Job::mediaWatch, "", parts, "automation", 6000));
    EXPECT_EQ(mind->note(), "422 unreadable " + std::string(200, 'd'));
    // The image call leaves "served" as the last success set it.
    EXPECT_EQ(mind->served(), Mind::Served::gateway);

    signOut();
    auto counters = delta();
    EXPECT_FALSE(mind->askWatch(Mind::Job::mediaWatch, "", parts, "automation", 6000));
    EXPECT_EQ(counters["job.media.watch.failed"], 1);
    EXPECT_EQ(counters["job.media.watch.slow"], 0);
}
