#include "core/messaging/draft_polish.h"

#include "core/messaging/draft_polish_result.h"
#include "core/util/main_thread.h"
#include "support/test_gateway_fixture.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using nlohmann::json;
using tavik::DraftPolishModel;
using tavik::DraftPolishResult;
using tavik::MainThread;
using tavik::test::GatewayRequest;
using tavik::test::Reply;

namespace {

// What the assistant answers when it wraps its JSON in prose.
std::string polishAnswer(const std::string& text) {
    return "Here is a cleaner version:\n" + json{{"text", text}}.dump() + "\nHope that helps!";
}

std::string polishRepeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// A family emoji: five code points, one character to the user.
const std::string kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";

// The model on the loopback gateway; its gateway calls wait in `tasks` until
// the test runs them, so the test decides when an answer lands.
class DraftPolishTest : public tavik::test::GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        MainThread::drain();
        // The gateway's "text" is the assistant's answer; it improves a draft
        // by capitalising its first letter and ending it with a full stop.
        gw().on("/run", [](const GatewayRequest& r) {
            std::string draft = r.json["inputs"].value("draft", "");
            const auto first = draft.find_first_not_of(" \n");
            if (first != std::string::npos) draft[first] = char(std::toupper(draft[first]));
            return Reply::json({{"text", polishAnswer(draft + ".")}});
        });
        model = std::make_unique<DraftPolishModel>(
            DraftPolishModel::Env{[this](std::function<void()> task) { tasks.push_back(std::move(task)); }});
    }
    void TearDown() override {
        model.reset();
        settle();
        GatewayTest::TearDown();
    }
    // Runs the oldest waiting gateway call and delivers its answer.
    void land() {
        ASSERT_FALSE(tasks.empty());
        auto task = std::move(tasks.front());
        tasks.pop_front();
        task();
        MainThread::drain();
    }
    void settle() {
        while (!tasks.empty()) land();
    }

    std::deque<std::function<void()>> tasks;
    std::unique_ptr<DraftPolishModel> model;
};

TEST_F(DraftPolishTest, RunSendsTheDraftAsTypedAndOffersTheImprovementOnlyForThatDraft) {
    const std::string draft = "  see you at 5pm \n";
    model->run(draft);
    EXPECT_TRUE(model->isOpen().get());
    EXPECT_TRUE(model->working().get());
    EXPECT_EQ(model->original().get(), draft);
    EXPECT_EQ(model->replacement(draft), std::nullopt) << "nothing to use while working";

    land();
    const auto sent = gw().requests("/run");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].json["job"], "os.polish");
    EXPECT_EQ(sent[0].json["maxTokens"], 1800);
    EXPECT_EQ(sent[0].json["inputs"], json({{"draft", draft}}));

    EXPECT_FALSE(model->working().get());
    EXPECT_EQ(model->suggestion().get(), std::optional<std::string>("See you at 5pm \n."));
    EXPECT_EQ(model->error().get(), std::nullopt);
    EXPECT_EQ(model->replacement(draft), model->suggestion().get());
    EXPECT_EQ(model->replacement(draft + " "), std::nullopt) << "the draft changed by one character";

    model->close();
    EXPECT_FALSE(model->isOpen().get());
    EXPECT_EQ(model->suggestion().get(), std::nullopt);
    EXPECT_EQ(model->original().get(), draft) << "closing keeps the draft it was made from";
    EXPECT_EQ(model->replacement(draft), std::nullopt);
}

TEST_F(DraftPolishTest, BlankAndTooLongDraftsOpenWithTheirReasonAndSendNothing) {
    struct Case {
        const char* name;
        std::string draft;
        const char* error;  // null: the draft goes out
    };
    const Case cases[] = {
        {"spaces and line breaks", " \n\t \n", DraftPolishModel::kEmptyText},
        {"4,000 emoji", polishRepeat(kFamily, 4000), nullptr},
        {"4,001 emoji", polishRepeat(kFamily, 4001), DraftPolishModel::kTooLongText},
        {"4,001 letters", polishRepeat("a", 4001), DraftPolishModel::kTooLongText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->run(c.draft);
        EXPECT_TRUE(model->isOpen().get());
        EXPECT_EQ(model->original().get(), c.draft);
        EXPECT_EQ(model->working().get(), c.error == nullptr);
        EXPECT_EQ(tasks.size(), c.error ? 0u : 1u);
        if (c.error) {
            EXPECT_EQ(model->error().get(), std::optional<std::string>(c.error));
            EXPECT_EQ(model->replacement(c.draft), std::nullopt);
        }
        settle();
        model->close();
    }
    EXPECT_EQ(gw().requests("/run").size(), 1u);
}

TEST_F(DraftPolishTest, AnAnswerAfterCloseOrANewerRunChangesNothing) {
    // Closed while working: the answer lands on a closed preview.
    model->run("first draft");
    model->close();
    land();
    EXPECT_FALSE(model->isOpen().get());
    EXPECT_FALSE(model->working().get());
    EXPECT_EQ(model->suggestion().get(), std::nullopt);
    EXPECT_EQ(model->error().get(), std::nullopt);

    // Run again while working: only the second request may answer, whatever
    // the order the answers come back in.
    model->run("first draft");
    model->run("second draft");
    auto second = std::move(tasks.back());
    tasks.pop_back();
    land();
    EXPECT_TRUE(model->working().get()) << "the first answer is dropped";
    EXPECT_EQ(model->suggestion().get(), std::nullopt);
    second();
    MainThread::drain();
    EXPECT_EQ(model->suggestion().get(), std::optional<std::string>("Second draft."));

    // The model is gone before its answer: nothing is touched.
    model->run("third draft");
    model.reset();
    settle();
}

TEST_F(DraftPolishTest, AFailedOrUnsafeAnswerKeepsTheOriginal) {
    const std::pair<const char*, Reply> cases[] = {
        {"gateway error", Reply::json({{"error", "boom"}}, 500)},
        {"a number changed", Reply::json({{"text", polishAnswer("See you at 6pm.")}})},
        {"no JSON object", Reply::json({{"text", "See you at 5pm."}})},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        gw().on("/run", reply);
        model->run("see you at 5pm");
        land();
        EXPECT_FALSE(model->working().get());
        EXPECT_EQ(model->suggestion().get(), std::nullopt);
        EXPECT_EQ(model->error().get(), std::optional<std::string>(DraftPolishModel::kFailedText));
        EXPECT_EQ(model->replacement("see you at 5pm"), std::nullopt);
    }
}

TEST(DraftPolishResultTest, TheImprovementMustKeepEveryLinkAndNumber) {
    struct Case {
        const char* name;
        std::string draft;
        std::string answer;                   // the assistant's raw answer
        std::optional<std::string> expected;  // none: refused
    };
    const auto in = [](const std::string& text) { return polishAnswer(text); };
    const Case cases[] = {
        {"prose around the object, result trimmed", "hey can u call", in("  Hey, can you call?\n"),
         "Hey, can you call?"},
        {"5pm and 50% in another order", "call me at 5pm about the 50% offer",
         in("About the 50% offer: call me at 5pm."), "About the 50% offer: call me at 5pm."},
        {"the percentage in words", "call me at 5pm about the 50% offer",
         in("Call me at 5pm about the fifty percent offer."), std::nullopt},
        {"a number added", "thanks", in("Thanks 100 times."), std::nullopt},
        {"a number in another form", "it costs 1,000", in("It costs 1000."), std::nullopt},
        {"a repeated number dropped once", "2 calls, 2 weeks", in("2 calls over two weeks."), std::nullopt},
        {"a link ending in a full stop", "book here https://cal.example/ann.", in("Book here: https://cal.example/ann"),
         "Book here: https://cal.example/ann"},
        {"a link in parentheses", "the page (https://a.example/p)", in("The page: https://a.example/p"),
         "The page: https://a.example/p"},
        {"a link whose case changed", "see https://a.example/Plan", in("See https://a.example/plan"), std::nullopt},
        {"a link dropped", "see https://a.example/p", in("See the page."), std::nullopt},
        {"a number inside a link also counts as a number", "book https://cal.example/30min",
         in("Book https://cal.example/30min, it takes 30min."), std::nullopt},
        {"a number inside a link kept", "book https://cal.example/30min now", in("Book now: https://cal.example/30min"),
         "Book now: https://cal.example/30min"},
        {"no numbers or links: anything", "hey", in("Hello there, thanks for writing!"),
         "Hello there, thanks for writing!"},
        {"blank text", "hey", in(" \n "), std::nullopt},
        {"text is not a string", "hey", R"({"text": 5})", std::nullopt},
        {"no text member", "hey", R"({"draft": "Hey"})", std::nullopt},
        {"no object", "hey", "Hey there", std::nullopt},
        {"unclosed object", "hey", R"(Sure {"text": "Hey")", std::nullopt},
        {"6,000 emoji", "hey", in(" " + polishRepeat(kFamily, 6000) + "\n"), polishRepeat(kFamily, 6000)},
        {"6,001 emoji", "hey", in(polishRepeat(kFamily, 6001)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DraftPolishResult::parse(c.answer, c.draft), c.expected);
    }
}

}  // namespace
