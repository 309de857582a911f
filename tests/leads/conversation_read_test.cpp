// The assistant's conversation read: cutting the object out of a model's
// answer, decoding a read, loading a stored one, and asking for a fresh one
// through the loopback gateway and the mirror server.
#include "core/gateway/model_json.h"
#include "core/leads/chat_summary.h"
#include "core/leads/summary_engine.h"
#include "core/leads/summary_store.h"
#include "core/sync/os_mirror.h"
#include "leads/leads_fixture.h"
#include "leads/queued_tasks.h"
#include "support/mirror_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>

namespace tavik::test {
namespace {

using nlohmann::json;

TEST(ModelJSONTest, CutsTheObjectTheFirstBraceOpens) {
    struct Case {
        const char* text;
        std::optional<std::string> object;
    };
    const Case cases[] = {
        {"Sure! {\"a\": \"x } y\"} hope that helps", R"({"a": "x } y"})"},
        {R"({"a": {"b": 1}, "c": 2} {"d": 3})", R"({"a": {"b": 1}, "c": 2})"},
        {R"(start { "never closed" then {"a": 1})", std::nullopt},
        {R"(x {"q": "she said \"no}\" twice"} y)", R"({"q": "she said \"no}\" twice"})"},
        {R"({"path": "C:\\"} tail)", R"({"path": "C:\\"})"},
        {"no object here", std::nullopt},
        {"", std::nullopt},
        {"{\"name\": \"Zoë 😀\"}", "{\"name\": \"Zoë 😀\"}"},
    };
    for (const auto& c : cases) EXPECT_EQ(ModelJSON::firstObject(c.text), c.object) << c.text;
}

TEST(ChatSummaryTest, DecodesTheBodyAndKnowsWhenItIsEmpty) {
    const auto empty = ChatSummary::decode("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, ChatSummary{});
    EXPECT_EQ(empty->objectionKind, "none");
    EXPECT_EQ(empty->sentiment, "neutral");
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(ChatSummary::decode("[1, 2]"), std::nullopt);
    EXPECT_EQ(ChatSummary::decode("not json"), std::nullopt);

    const auto read = ChatSummary::decode(
        R"({"reading": "  Wants out of retail\n", "pains": [" rent ", 4, "", "  ", "hours"], "budget": "—",
            "objection": " NULL ", "next": "ask about timing", "objection_kind": "price"})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->reading, "Wants out of retail");
    EXPECT_EQ(read->pains, (std::vector<std::string>{"rent", "hours"}));
    EXPECT_EQ(read->budget, std::nullopt);
    EXPECT_EQ(read->objection, std::nullopt);
    EXPECT_EQ(read->next, "ask about timing");
    EXPECT_EQ(read->sourceLastAt, std::nullopt);
    EXPECT_FALSE(read->isEmpty());

    // Only the parts a reader would see count.
    EXPECT_TRUE(ChatSummary::decode(R"({"next": "call", "objection_kind": "price"})")->isEmpty());
    EXPECT_FALSE(ChatSummary::decode(R"({"budget": "2k"})")->isEmpty());
}

TEST(ChatSummaryTest, SentimentToneIsExact) {
    const std::pair<const char*, StageTone> cases[] = {{"positive", StageTone::good},
                                                       {"Positive", StageTone::talking},
                                                       {"negative", StageTone::cold},
                                                       {"frustrated", StageTone::warn},
                                                       {"neutral", StageTone::talking}};
    for (const auto& [sentiment, tone] : cases) {
        ChatSummary s;
        s.sentiment = sentiment;
        EXPECT_EQ(s.sentimentTone(), tone) << sentiment;
    }
}

class SummaryStoreTest : public LeadsTest {
protected:
    void summary(const std::string& person, const std::string& body, const std::string& lastAt,
                 const std::string& kind = "chat") {
        exec(
            "INSERT INTO summaries(id, person_id, kind, body, source_count, source_last_at, generated_at, "
            "updated_at) VALUES('s_" +
            person + kind + "','" + person + "','" + kind + "','" + body + "', 14, " + lastAt + ", 1700000100, 1)");
    }
};

TEST_F(SummaryStoreTest, ReadsTheStoredRowWithItsProvenance) {
    summary("p1", R"({"reading": "Ready to start", "quotes": ["soon"]})", "1699999000.5");
    const auto read = SummaryStore::load(*db_, "p1", "chat");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->reading, "Ready to start");
    EXPECT_EQ(read->quotes, (std::vector<std::string>{"soon"}));
    EXPECT_EQ(read->sourceCount, 14);
    EXPECT_EQ(read->sourceLastAt, 1699999000.5);
    EXPECT_EQ(read->generatedAt, 1700000100);

    EXPECT_EQ(SummaryStore::load(*db_, "p1", "call"), std::nullopt);
    EXPECT_EQ(SummaryStore::load(*db_, "nobody", "chat"), std::nullopt);
    EXPECT_EQ(SummaryStore::load(*db_, "", "chat"), std::nullopt);
}

TEST_F(SummaryStoreTest, AnUnreadableBodyStillGivesTheRowsProvenance) {
    summary("p2", "[1, 2]", "NULL");
    summary("p3", "", "10");
    for (const char* person : {"p2", "p3"}) {
        const auto read = SummaryStore::load(*db_, person, "chat");
        ASSERT_TRUE(read) << person;
        ChatSummary expected;
        expected.sourceCount = 14;
        expected.generatedAt = 1700000100;
        if (std::string(person) == "p3") expected.sourceLastAt = 10;
        EXPECT_EQ(*read, expected) << person;
        EXPECT_TRUE(read->isEmpty());
    }
}

// The engine against the mirror server, which also plays the gateway's
// "/ai/summary": the service stores the read as it answers, so the row
// reaches this machine only through the mirror.
class SummaryEngineTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        server_ = std::make_unique<MirrorServer>();
        pointAt(server_->baseUrl());
        db_->setMetaValue("os.mirror.swept", std::to_string(clock_.now()));
        db_->setMetaValue("os.mirror.sweptAt", std::to_string(clock_.now()));
        OSMirror::Options options;
        options.deviceId = "mac-1";
        mirror_ = std::make_unique<OSMirror>(*db_, options);
        // The first pull only learns where the server stands.
        mirror_->pullLive();
        lead("p1", "Ana", "@ana");
        engine_ = std::make_unique<SummaryEngine>(
            SummaryEngine::Env{queue_.runner(), [this] { mirror_->pullLive(); }, [this] { ++reloads_; }, env()});
        watch_ = engine_->observe([this] { ++changes_; });
    }
    void TearDown() override {
        watch_.cancel();
        engine_.reset();
        mirror_.reset();
        server_.reset();
        LeadsTest::TearDown();
    }

    TestGateway& service() { return server_->gateway(); }

    // Asks for a read; `landed` tells whether `done` ran, `got` what it gave.
    void generate(const std::string& person) {
        landed_ = false;
        got_.reset();
        engine_->generate(person, "in_contact", {"Hot lead"}, [this](std::optional<ChatSummary> read) {
            EXPECT_FALSE(landed_) << "done ran twice";
            landed_ = true;
            got_ = std::move(read);
        });
    }

    std::unique_ptr<MirrorServer> server_;
    std::unique_ptr<OSMirror> mirror_;
    QueuedTasks queue_;
    std::unique_ptr<SummaryEngine> engine_;
    Subscription watch_;
    int changes_ = 0;
    int reloads_ = 0;
    bool landed_ = false;
    std::optional<ChatSummary> got_;
};

TEST_F(SummaryEngineTest, AFreshReadIsAskedOnceAndItsStoredRowArrivesByTheMirror) {
    const std::string body = R"({"reading": "Wants a coach", "questions": ["How long?"], "sentiment": "positive"})";
    service().on("/ai/summary", [&](const GatewayRequest&) {
        server_->append({.tbl = "summaries",
                         .key = "sum_p1",
                         .actor = "server",
                         .row = {{"id", "sum_p1"},
                                 {"workspace_id", "ws_local"},
                                 {"person_id", "p1"},
                                 {"kind", "chat"},
                                 {"body", body},
                                 {"source_count", 9},
                                 {"source_last_at", 1699990000.0},
                                 {"generated_at", 1700000000.0},
                                 {"updated_at", 1700000000.0}}});
        return Reply::json({{"body", body}, {"sourceCount", 9}, {"generatedAt", 1700000000.0}});
    });

    generate("p1");
    EXPECT_TRUE(engine_->isRunning("p1"));
    EXPECT_EQ(changes_, 1);
    EXPECT_FALSE(landed_);
    // A second press while the first is out is refused at once and sends nothing.
    bool refused = false;
    engine_->generate("p1", "", {}, [&](std::optional<ChatSummary> read) { refused = !read; });
    EXPECT_TRUE(refused);
    EXPECT_EQ(queue_.size(), 1u);

    queue_.runOne();
    const auto asked = service().requests("/ai/summary");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].json, (json{{"person", "p1"},
                                   {"token", "tok-123"},
                                   {"knowledgeVersion", 2},
                                   {"machineId", AccountCredential::deviceId()}}));
    EXPECT_EQ(db_->count("summaries"), 0);

    queue_.settle();
    ASSERT_TRUE(landed_);
    ASSERT_TRUE(got_);
    EXPECT_EQ(got_->reading, "Wants a coach");
    EXPECT_EQ(got_->sentimentTone(), StageTone::good);
    EXPECT_EQ(got_->sourceCount, 9);
    // Left out of the answer, yet present: the read was just made.
    EXPECT_EQ(got_->sourceLastAt, 0.0);
    EXPECT_EQ(got_->generatedAt, 1700000000.0);
    EXPECT_TRUE(engine_->running().empty());
    EXPECT_EQ(engine_->lastError(), std::nullopt);
    EXPECT_EQ(reloads_, 1);
    EXPECT_EQ(service().requests("/os/pull").size(), 1u);
    // The service's row is now the local one.
    const auto stored = SummaryStore::load(*db_, "p1", "chat");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->questions, (std::vector<std::string>{"How long?"}));
    EXPECT_EQ(stored->sourceLastAt, 1699990000.0);
}

TEST_F(SummaryEngineTest, FailuresLeaveOneMessageUntilTheNextReadStarts) {
    struct Case {
        Reply reply;
        const char* error;
    };
    const Case cases[] = {
        {Reply::json({{"error", "boom"}}, 500), SummaryEngine::kUnreachableText},
        {Reply::json(json::object()), SummaryEngine::kUnfinishedText},
        {Reply::json({{"body", json::object({{"reading", "x"}})}}), SummaryEngine::kUnfinishedText},
        {Reply::json({{"body", "[\"not an object\"]"}}), SummaryEngine::kUnfinishedText},
    };
    for (const auto& c : cases) {
        service().on("/ai/summary", c.reply);
        generate("p1");
        // Starting a read clears the previous failure.
        EXPECT_EQ(engine_->lastError(), std::nullopt);
        queue_.settle();
        EXPECT_TRUE(landed_);
        EXPECT_FALSE(got_);
        EXPECT_EQ(engine_->lastError(), c.error);
        EXPECT_FALSE(engine_->isRunning("p1"));
    }
    EXPECT_EQ(reloads_, 0);
    EXPECT_TRUE(service().requests("/os/pull").empty());
}

TEST_F(SummaryEngineTest, AnAnswerForAnotherAccountOrAPrivateLeadIsDroppedSilently) {
    service().on("/ai/summary", Reply::json({{"body", R"({"reading": "Secret"})"}}));
    const std::function<void()> meanwhile[] = {
        [&] {
            AccountCredential c;
            c.token = "tok-999";
            c.email = "someone.else@example.com";
            signIn(c);
        },
        [&] { exec("UPDATE threads SET private = 1 WHERE person_id = 'p1'"); },
        [&] { engine_->cancel("p1"); },
    };
    for (const auto& change : meanwhile) {
        generate("p1");
        queue_.runOne();  // the request is answered ...
        change();         // ... and the world moves before the answer lands
        queue_.settle();
        EXPECT_TRUE(landed_);
        EXPECT_FALSE(got_);
        EXPECT_EQ(engine_->lastError(), std::nullopt);
        EXPECT_TRUE(engine_->running().empty());
        exec("UPDATE threads SET private = 0");
        signInAs("owner");
    }
    EXPECT_EQ(reloads_, 0);
    EXPECT_TRUE(service().requests("/os/pull").empty());
}

TEST_F(SummaryEngineTest, RefusedReadsSendNothingAndChangeNothing) {
    lead("p2", "Ben", "@ben", 0, 1);
    for (const char* person : {"", "p2"}) {
        generate(person);
        EXPECT_TRUE(landed_) << person;
        EXPECT_FALSE(got_);
    }
    EXPECT_EQ(queue_.size(), 0u);
    EXPECT_EQ(changes_, 0);
    EXPECT_TRUE(service().requests("/ai/summary").empty());
}

}  // namespace
}  // namespace tavik::test
