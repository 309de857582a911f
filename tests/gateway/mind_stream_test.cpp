#include "core/gateway/mind.h"

#include "core/store/usage_counters.h"
#include "gateway_fixture.h"

#include <nlohmann/json.hpp>

#include <future>
#include <memory>

using namespace std::chrono_literals;
using nlohmann::json;
using tavik::Mind;
using tavik::UsageCounters;
using tavik::test::CounterDelta;
using tavik::test::GatewayTest;
using tavik::test::Reply;
using tavik::test::StreamEnd;
using tavik::test::StreamPiece;

namespace {

std::string chunk(const json& parts, const std::string& finish = "") {
    json candidate = {{"content", {{"parts", parts}}}};
    if (!finish.empty()) candidate["finishReason"] = finish;
    return "data: " + json{{"candidates", json::array({candidate})}}.dump() + "\n\n";
}
std::string textChunk(const std::string& text) { return chunk(json::array({{{"text", text}}})); }
std::string statusLine(const std::string& status) {
    return "data: " + json{{"tavik", {{"status", status}}}}.dump() + "\n\n";
}

// What the handlers saw, in order.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::chrono::steady_clock::time_point> deltaTimes;
    Mind::StreamHandlers handlers() {
        return {
            [this](const std::vector<std::string>& cites) { events.push_back("cites:" + json(cites).dump()); },
            [this](const std::string& s) { events.push_back("status:" + s); },
            [this](const std::string& d) {
                events.push_back("delta:" + d);
                deltaTimes.push_back(std::chrono::steady_clock::now());
            },
        };
    }
};

Mind::StreamRequest chat() {
    Mind::StreamRequest r;
    r.job = Mind::Job::brainChat;
    r.maxTokens = 4000;
    r.kind = "fresh";
    return r;
}

std::string textOf(const Mind::StreamResult& r) {
    auto* s = std::get_if<std::string>(&r);
    return s ? *s : "<error: " + std::get<Mind::MindError>(r).description() + ">";
}

}  // namespace

class MindStreamTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        counters = std::make_unique<UsageCounters>(home().path() / "usage.json");
        mind = std::make_unique<Mind>(Mind::Options{counters.get(), nullptr});
    }
    void TearDown() override {
        mind.reset();
        counters.reset();
        GatewayTest::TearDown();
    }
    CounterDelta delta() const { return CounterDelta(*counters); }

    std::unique_ptr<UsageCounters> counters;
    std::unique_ptr<Mind> mind;
};

TEST_F(MindStreamTest, DeltasArriveAsTheyAreWrittenAndTheAnswerIsTheirSum) {
    // %5B%22doc%3A1%22%5D is ["doc:1"] percent-encoded.
    gw().on("/run",
            Reply::stream(
                {
                    {0ms, statusLine("reading the brief")},
                    {0ms, textChunk("Hel")},
                    {500ms, "event: message\n: a comment\ndata:\ndata: [DONE]\ndata: 42\n"},
                    {0ms, chunk(json::array({{{"text", "lo, wor"}}, {{"text", "ld"}}}))},
                    {0ms, "data: " +
                              json{{"tavik", {{"status", "late"}}},
                                   {"candidates",
                                    json::array({{{"content", {{"parts", json::array({{{"text", "IGNORED"}}})}}}}})}}
                                  .dump() +
                              "\r\n"},
                    {0ms, chunk(json::array({{{"inline", 1}}}), "MAX_TOKENS")},
                    {0ms, textChunk(" \n")},
                })
                .header("X-Tavik-Cites", "%5B%22doc%3A1%22%5D")
                .header("X-Tavik-Tier", "deep"));
    Recorder rec;
    auto counters = delta();
    auto result = mind->askStream(chat(), rec.handlers());
    auto ended = std::chrono::steady_clock::now();

    EXPECT_EQ(textOf(result), "Hello, world \n");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"cites:[\"doc:1\"]", "status:reading the brief", "delta:Hel",
                                                    "delta:lo, world", "status:late", "delta: \n"}));
    ASSERT_FALSE(rec.deltaTimes.empty());
    EXPECT_GE(ended - rec.deltaTimes.front(), 250ms);
    EXPECT_EQ(mind->served(), Mind::Served::gateway);
    EXPECT_EQ(mind->note(), "streaming deep");
    EXPECT_EQ(counters["gateway.served"], 1);
    EXPECT_EQ(counters["job.brain.chat"], 1);
    EXPECT_EQ(counters["job.brain.chat.truncated"], 1);
    EXPECT_EQ(counters["job.brain.chat.failed"], 0);

    auto sent = gw().requests("/run").at(0).json;
    EXPECT_EQ(sent["job"], "brain.chat");
    EXPECT_EQ(sent["stream"], true);
    EXPECT_EQ(sent["maxTokens"], 4000);
    EXPECT_EQ(sent["kind"], "fresh");
    EXPECT_EQ(sent["shape"], "");
    EXPECT_EQ(sent["changed"], "");
    EXPECT_EQ(sent["system"], "");
    EXPECT_EQ(sent["token"], "tok-123");
    EXPECT_FALSE(sent.contains("inputs"));
}

TEST_F(MindStreamTest, AnAssembledBodyIsMergedAndReplacesTheJob) {
    gw().on("/run", Reply::stream({{0ms, textChunk("ok")}}));
    auto request = chat();
    request.inputs = std::make_shared<json>(json{{"ignored", true}});
    request.assemble =
        std::make_shared<json>(json{{"job", "board.assemble"}, {"messages", json::array({"hi"})}, {"token", "forged"}});
    EXPECT_EQ(textOf(mind->askStream(request, {})), "ok");
    auto sent = gw().requests("/run").at(0).json;
    EXPECT_EQ(sent["job"], "board.assemble");
    EXPECT_EQ(sent["messages"], json::array({"hi"}));
    EXPECT_EQ(sent["token"], "tok-123");
    EXPECT_FALSE(sent.contains("inputs"));
    EXPECT_FALSE(sent.contains("system"));
    EXPECT_FALSE(sent.contains("prompt"));
}

TEST_F(MindStreamTest, FailedAnswersMapToTheirErrors) {
    struct Case {
        const char* name;
        Reply reply;
        Mind::MindError::Kind kind;
        std::string text;
        std::string note;
        std::string counter;
    };
    const std::vector<Case> cases{
        {"allowance used", Reply::json({{"error", "monthly allowance used"}}, 402), Mind::MindError::Kind::declined,
         "You have used this month's AI allowance. It resets at the start of the month.", "402 monthly allowance used",
         "gateway.declined.monthly_allowance_used"},
        {"busy", Reply::json({{"error", "busy"}}, 429), Mind::MindError::Kind::unavailable,
         "Tavik is busy right now — give it a few seconds and ask again.", "429 busy", "gateway.busy"},
        {"500 empty", Reply::text("", 500), Mind::MindError::Kind::unavailable,
         "Tavik's brain didn't answer that one. Try again in a moment.", "500 no answer", "gateway.failed"},
        {"500 with a huge body", Reply::text(std::string(200000, 'e') + "\n" + std::string(200000, 'f'), 500),
         Mind::MindError::Kind::unavailable, "Tavik's brain didn't answer that one. Try again in a moment.",
         "500 no answer", "gateway.failed"},
        {"only blanks", Reply::stream({{0ms, textChunk("  \n ")}, {0ms, chunk(json::array(), "STOP")}}),
         Mind::MindError::Kind::unavailable, "Tavik didn't have an answer for that one.", "empty STOP",
         "gateway.failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw().on("/run", c.reply);
        auto counters = delta();
        auto result = mind->askStream(chat(), {});
        auto* error = std::get_if<Mind::MindError>(&result);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, c.kind);
        EXPECT_EQ(error->description(), c.text);
        EXPECT_EQ(mind->note(), c.note);
        EXPECT_EQ(mind->served(), Mind::Served::none);
        EXPECT_EQ(counters[c.counter], 1);
        EXPECT_EQ(counters["job.brain.chat.failed"], 1);
    }
}

TEST_F(MindStreamTest, CitesArriveEvenOnAFailedAnswer) {
    gw().on("/run", Reply::json({{"error", "exploded"}}, 500).header("X-Tavik-Cites", "%5B%22a%22%2C%22b%22%5D"));
    Recorder rec;
    auto result = mind->askStream(chat(), rec.handlers());
    EXPECT_TRUE(std::holds_alternative<Mind::MindError>(result));
    EXPECT_EQ(rec.events, std::vector<std::string>{"cites:[\"a\",\"b\"]"});
    EXPECT_EQ(mind->note(), "500 exploded");

    // Cites that are not an array of strings, or an empty one, are not passed on.
    for (std::string bad : {"%5B1%5D", "%5B%5D", "%ZZ", "not json"}) {
        gw().on("/run", Reply::stream({{0ms, textChunk("x")}}).header("X-Tavik-Cites", bad));
        Recorder quiet;
        mind->askStream(chat(), quiet.handlers());
        EXPECT_EQ(quiet.events, std::vector<std::string>{"delta:x"}) << bad;
    }
}

TEST_F(MindStreamTest, CancellingMidStreamReturnsAtOnceAndCountsNothing) {
    std::vector<StreamPiece> pieces{{0ms, textChunk("first")}};
    for (int i = 0; i < 200; ++i) pieces.push_back({25ms, textChunk(".")});
    gw().on("/run", Reply::stream(pieces));
    std::stop_source stop;
    std::promise<void> firstDelta;
    auto counters = delta();
    std::vector<std::string> deltas;
    auto running = std::async(std::launch::async, [&] {
        Mind::StreamHandlers h;
        h.onDelta = [&](const std::string& d) {
            if (deltas.empty()) firstDelta.set_value();
            deltas.push_back(d);
        };
        return mind->askStream(chat(), h, stop.get_token());
    });
    firstDelta.get_future().wait();
    auto asked = std::chrono::steady_clock::now();
    stop.request_stop();
    auto result = running.get();
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    auto* error = std::get_if<Mind::MindError>(&result);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind, Mind::MindError::Kind::cancelled);
    EXPECT_EQ(error->description(), "Stopped.");
    EXPECT_EQ(mind->note(), "cancelled");
    EXPECT_EQ(mind->served(), Mind::Served::none);
    EXPECT_TRUE(counters.none());
    EXPECT_LT(deltas.size(), 50u);
    EXPECT_TRUE(gw().waitForStreamLeftByClient(2s));
}

TEST_F(MindStreamTest, AStallOrACutIsUnreachableAndNothingIsSentWithoutAnAccount) {
    waitAtMost(600ms);
    for (auto end : {StreamEnd::hold, StreamEnd::drop}) {
        gw().on("/run", Reply::stream({{0ms, textChunk("part")}}, end));
        auto counters = delta();
        auto start = std::chrono::steady_clock::now();
        auto result = mind->askStream(chat(), {});
        EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
        auto* error = std::get_if<Mind::MindError>(&result);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->description(), "Tavik's brain is unreachable right now.");
        EXPECT_EQ(mind->note(), "unreachable");
        EXPECT_EQ(counters["gateway.unreachable"], 1);
        EXPECT_EQ(counters["job.brain.chat.failed"], 1);
    }
    gw().clearLog();

    signOut();
    auto result = mind->askStream(chat(), {});
    EXPECT_EQ(std::get<Mind::MindError>(result).kind, Mind::MindError::Kind::unavailable);
    EXPECT_NE(std::get<Mind::MindError>(result).text.find("signed in"), std::string::npos);
    EXPECT_EQ(mind->note(), "no account token");

    pointAt("http://gateway.example.com");
    EXPECT_EQ(std::get<Mind::MindError>(mind->askStream(chat(), {})).text,
              "Tavik's brain isn't reachable from this machine yet.");
    EXPECT_EQ(mind->note(), "not configured");

    pointAt(gw().baseUrl());
    signIn([] {
        tavik::AccountCredential c;
        c.token = "t";
        return c;
    }());
    auto request = chat();
    request.prompt = std::string("\xff");
    EXPECT_TRUE(std::holds_alternative<Mind::MindError>(mind->askStream(request, {})));
    EXPECT_EQ(mind->note(), "bad request body");
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(MindStreamTest, AnAnswerPastTheCapIsTooLargeNotUnreachable) {
    // The fixture caps answers at 1 MiB.
    const std::vector<StreamPiece> wholeLines(20, StreamPiece{0ms, textChunk(std::string(60 * 1024, 'x'))});
    const std::vector<std::pair<const char*, Reply>> cases{
        {"whole lines past the cap", Reply::stream(wholeLines)},
        {"one line without an end past the cap", Reply::stream({{0ms, "data: " + std::string(2 << 20, 'y')}})},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        gw().on("/run", reply);
        auto counters = delta();
        auto result = mind->askStream(chat(), {});
        auto* error = std::get_if<Mind::MindError>(&result);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, Mind::MindError::Kind::unavailable);
        EXPECT_EQ(error->description(), "The server's answer is larger than allowed.");
        EXPECT_EQ(mind->note(), "too large");
        EXPECT_EQ(mind->served(), Mind::Served::none);
        EXPECT_EQ(counters["gateway.unreachable"], 0);
        EXPECT_EQ(counters["gateway.failed"], 1);
        EXPECT_EQ(counters["job.brain.chat.failed"], 1);
    }
}
