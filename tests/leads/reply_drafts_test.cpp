// The assistant's reply drafts against the loopback gateway, with a real
// workspace store: what the request carries, which answers count, the lead's
// privacy and the signed-in account checked around the call, and picking a
// draft by kind.
#include "core/leads/reply_drafts.h"

#include "leads_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>
#include <latch>

namespace tavik::test {
namespace {

using nlohmann::json;

json replyDraftJson(const std::string& id, const std::string& kind, std::vector<std::string> unverified = {}) {
    return {{"id", id},           {"kind", kind},        {"approach", "Straight"},  {"text", "Text of " + id},
            {"answers", "price"}, {"why", "They asked"}, {"unverified", unverified}};
}

ReplyDraft replyDraftOf(const std::string& id, const std::string& kind, std::vector<std::string> unverified = {}) {
    return {id, kind, "Straight", "Text of " + id, "price", "They asked", std::move(unverified)};
}

// Ann ("p1") is an open lead; Bo ("p2") private; Cy ("p3") archived.
class ReplyDraftsTest : public LeadsTest {
protected:
    void SetUp() override {
        LeadsTest::SetUp();
        lead("p1", "Ann", "ann");
        lead("p2", "Bo", "bo", 1);
        lead("p3", "Cy", "cy", 0, 1);
        gw().on(ReplyDrafts::kPath, Reply::json(complete()));
    }
    static json complete() {
        return {{"drafts",
                 {replyDraftJson("d1", "direct", {"the price"}), replyDraftJson("d2", "pivot"),
                  replyDraftJson("d3", "question")}},
                {"missing", {"price list"}},
                {"extra", 7}};
    }
    std::optional<ReplyDrafts::Result> write(const std::string& person,
                                             const std::optional<std::string>& signal = std::nullopt) {
        return ReplyDrafts::write(person, "t_" + person, signal, env());
    }
    std::vector<GatewayRequest> asked() { return gw().requests(ReplyDrafts::kPath); }
};

TEST_F(ReplyDraftsTest, TheRequestCarriesThePersonAndTheTokenAndASignalOnlyWhenGiven) {
    const auto result = write("p1");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->drafts, (std::vector<ReplyDraft>{replyDraftOf("d1", "direct", {"the price"}),
                                                       replyDraftOf("d2", "pivot"), replyDraftOf("d3", "question")}));
    EXPECT_EQ(result->missing, std::vector<std::string>{"price list"});

    EXPECT_TRUE(write("p1", "tag_sig_price"));
    const auto sent = asked();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].json["person"], "p1");
    EXPECT_EQ(sent[0].json["token"], "tok-123");
    EXPECT_FALSE(sent[0].json.contains("signal"));  // no null, no empty text: no key at all
    EXPECT_FALSE(sent[0].header("Authorization"));
    EXPECT_EQ(sent[1].json["signal"], "tag_sig_price");
}

TEST_F(ReplyDraftsTest, OnlyACompleteAnswerIsAResult) {
    json noMissing = complete();
    noMissing.erase("missing");
    json oneIncomplete = complete();
    oneIncomplete["drafts"][1].erase("unverified");
    json wrongType = complete();
    wrongType["drafts"][0]["id"] = 12;
    json numberInList = complete();
    numberInList["missing"] = {"a", 2};
    const json empty = {{"drafts", json::array()}, {"missing", json::array()}};

    struct Case {
        const char* name;
        json answer;
        bool usable;
    } cases[] = {
        {"no missing", noMissing, false},          {"a draft without unverified", oneIncomplete, false},
        {"a number for a text", wrongType, false}, {"a number in a list of texts", numberInList, false},
        {"both lists empty", empty, true},
    };
    for (const auto& c : cases) {
        gw().on(ReplyDrafts::kPath, Reply::json(c.answer));
        const auto result = write("p1");
        EXPECT_EQ(result.has_value(), c.usable) << c.name;
        if (result) {
            EXPECT_TRUE(result->drafts.empty());
            for (ReplyKind k : kReplyKinds) EXPECT_FALSE(ReplyDrafts::pick(k, result)) << c.name;
        }
    }
}

TEST_F(ReplyDraftsTest, BadAnswersGiveNoResult) {
    Reply huge = Reply::json(json::object());
    huge.fillerBytes = 10 * 1024 * 1024;
    struct Case {
        const char* name;
        Reply reply;
    } cases[] = {
        {"not JSON", Reply::text("drafts: yes")},
        {"an array", Reply::json(json::array({complete()}))},
        {"ten megabytes", huge},
        {"a server error page", Reply::text("<html><body>Internal Server Error</body></html>", 500, "text/html")},
        {"an error status with a complete body", Reply::json(complete(), 503)},
    };
    for (auto& c : cases) {
        gw().on(ReplyDrafts::kPath, c.reply);
        EXPECT_FALSE(write("p1")) << c.name;
    }
    EXPECT_EQ(asked().size(), std::size(cases));
}

TEST_F(ReplyDraftsTest, NothingIsSentForAPrivateArchivedOrMissingLead) {
    EXPECT_FALSE(write("p2"));
    EXPECT_FALSE(write("p3"));
    EXPECT_FALSE(ReplyDrafts::write("", "t", std::nullopt, env()));
    EXPECT_TRUE(asked().empty());
}

TEST_F(ReplyDraftsTest, NobodySignedInGivesNoResult) {
    signOut();
    EXPECT_FALSE(write("p1"));
    EXPECT_TRUE(asked().empty());
}

// The gateway holds its answer until the test has changed something.
class ReplyDraftsInFlightTest : public ReplyDraftsTest {
protected:
    std::optional<ReplyDrafts::Result> whileOut(const std::function<void()>& meanwhile) {
        std::latch arrived(1), release(1);
        gw().on(ReplyDrafts::kPath, [&](const GatewayRequest&) {
            arrived.count_down();
            release.wait();
            return Reply::json(complete());
        });
        auto pending = std::async(std::launch::async, [this] { return write("p1"); });
        arrived.wait();
        meanwhile();
        release.count_down();
        return pending.get();
    }
    void signInWith(const std::string& email, const std::string& token) {
        AccountCredential c;
        c.token = token;
        c.email = email;
        signIn(c);
    }
};

TEST_F(ReplyDraftsInFlightTest, AnotherAccountDropsTheAnswerTheSameAccountAgainDoesNot) {
    EXPECT_FALSE(whileOut([&] { signInWith("someone.else@example.com", "tok-other"); }));
    signInWith("Coach@Example.com", "tok-123");
    EXPECT_FALSE(whileOut([&] { signOut(); }));
    signInWith("Coach@Example.com", "tok-123");
    EXPECT_TRUE(whileOut([&] { signInWith("Coach@Example.com", "tok-renewed"); }));
}

TEST_F(ReplyDraftsInFlightTest, ALeadMadePrivateMeanwhileDropsTheAnswer) {
    EXPECT_FALSE(whileOut([&] { exec("UPDATE threads SET private = 1 WHERE person_id = 'p1'"); }));
}

TEST(ReplyDraftsPick, FirstDraftOfTheExactKind) {
    ReplyDrafts::Result r{{replyDraftOf("a", "Pivot"), replyDraftOf("b", "pivot"), replyDraftOf("c", "pivot"),
                           replyDraftOf("d", "aside")},
                          {}};
    EXPECT_EQ(ReplyDrafts::pick(ReplyKind::pivot, r)->id, "b");
    EXPECT_FALSE(ReplyDrafts::pick(ReplyKind::direct, r));
    EXPECT_FALSE(ReplyDrafts::pick(ReplyKind::question, r));
    EXPECT_FALSE(ReplyDrafts::pick(ReplyKind::pivot, std::nullopt));

    r.drafts = {replyDraftOf("x", "Pivot"), replyDraftOf("y", "PIVOT")};
    EXPECT_FALSE(ReplyDrafts::pick(ReplyKind::pivot, r));
    EXPECT_EQ(r.drafts.size(), 2u);  // kept, never picked
}

}  // namespace
}  // namespace tavik::test
