#include "core/messaging/ig_send.h"
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/ig_schedule.h"
#include "core/platform/preferences.h"
#include "support/test_gateway_fixture.h"

#include <atomic>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;

class IGSendTest : public GatewayTest {
protected:
    void SetUp() override {
        GatewayTest::SetUp();
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gw().baseUrl());
    }
    void TearDown() override {
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        GatewayTest::TearDown();
    }
    static IGSend::Message text(const std::string& words) {
        IGSend::Message m;
        m.to = "17841400000000001";
        m.text = words;
        m.clientId = "m_local_1";
        return m;
    }
};

TEST_F(IGSendTest, EachAnswerGivesItsStateAndSentence) {
    const std::string notConnected =
        "No Instagram account is connected to this workspace, so there is nowhere to send it. Connect one in Settings.";
    const std::string deploying = "Tavik's gateway does not have the send route yet — it needs deploying.";
    struct Case {
        const char* name;
        Reply reply;
        IGSend::Result expected;
    };
    const std::vector<Case> cases = {
        {"200 with an id", Reply::json({{"messageId", "mid.abc"}}), IGSend::Result::ok("mid.abc")},
        {"200 without an id", Reply::json({{"ok", true}}),
         IGSend::Result::failed("refused", "Instagram refused the message (HTTP 200).")},
        {"200 with an empty id", Reply::json({{"messageId", ""}}),
         IGSend::Result::failed("refused", "Instagram refused the message (HTTP 200).")},
        {"401", Reply::json(json::object(), 401),
         IGSend::Result::failed("refused", "This Mac is not signed in to Tavik.")},
        {"404", Reply::json(json::object(), 404), IGSend::Result::failed("outdated", deploying)},
        {"501", Reply::json(json::object(), 501), IGSend::Result::failed("outdated", deploying)},
        {"409", Reply::json(json::object(), 409), IGSend::Result::failed("not_connected", notConnected)},
        {"409 with a reason", Reply::json({{"reason", "ig_token_expired"}, {"error", "expired"}}, 409),
         IGSend::Result::failed("ig_token_expired", notConnected)},
        {"422 with an error", Reply::json({{"error", "Outside the 24-hour window."}}, 422),
         IGSend::Result::failed("refused", "Outside the 24-hour window.")},
        {"500 not JSON", Reply::text("<html>oops</html>", 500, "text/html"),
         IGSend::Result::failed("refused", "Instagram refused the message (HTTP 500).")},
        {"500 with a mistyped reason", Reply::json({{"reason", 7}}, 500),
         IGSend::Result::failed("refused", "Instagram refused the message (HTTP 500).")},
    };
    for (const auto& c : cases) {
        gw().on("/ig/send", c.reply);
        EXPECT_EQ(IGSend::send(text("hi")), c.expected) << c.name;
    }
    auto sent = gw().requests("/ig/send");
    ASSERT_EQ(sent.size(), cases.size());
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-123");
    EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
    // Only the message: none of the gateway client's standard fields.
    EXPECT_EQ(sent[0].json, json({{"to", "17841400000000001"}, {"text", "hi"}, {"clientId", "m_local_1"}}));

    signOut();
    EXPECT_EQ(IGSend::send(text("hi")), IGSend::Result::failed("not_signed_in", "This Mac is not signed in to Tavik."));
    EXPECT_EQ(gw().requests("/ig/send").size(), cases.size());
}

TEST_F(IGSendTest, NoServerIsUnreachable) {
    std::string closed;
    {
        TestGateway gone;
        closed = gone.baseUrl();
    }
    Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, closed);
    const auto result = IGSend::send(text("hi"));
    EXPECT_FALSE(result.sent);
    EXPECT_EQ(result.state, "unreachable");
    EXPECT_EQ(result.why.rfind("Could not reach Tavik's gateway: ", 0), 0u) << result.why;
    EXPECT_GT(result.why.size(), std::string("Could not reach Tavik's gateway: ").size());

    // The token never goes in the clear to another machine.
    Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, "http://gateway.example.com");
    EXPECT_EQ(IGSend::send(text("hi")), IGSend::Result::failed("refused", "The gateway address is wrong."));
}

TEST_F(IGSendTest, APhotoWithWordsIsRefusedBeforeTheTokenIsRead) {
    std::atomic<int> reads{0};
    AccountCredential::installSource([&] {
        ++reads;
        AccountCredential c;
        c.token = "tok-123";
        return std::optional<AccountCredential>(c);
    });
    auto photo = text("look at this");
    photo.imageUrl = "https://cdn.example.com/p.jpg";
    EXPECT_EQ(
        IGSend::send(photo),
        IGSend::Result::failed("refused", "A photo and words are two messages on Instagram — send them separately."));
    photo.text = "";
    photo.audioUrl = "https://cdn.example.com/v.m4a";
    EXPECT_EQ(IGSend::send(photo), IGSend::Result::failed("refused", "A photo and a voice note are two messages."));
    EXPECT_EQ(reads.load(), 0);
    EXPECT_EQ(gw().requestCount(), 0u);
}

TEST_F(IGSendTest, EveryMessageCarriesOneContentKey) {
    gw().on("/ig/send", Reply::json({{"messageId", "mid.1"}}));
    auto voice = text("words that stay behind");
    voice.audioUrl = "https://cdn.example.com/v.m4a";
    voice.buttons = {"Yes"};
    auto photo = text(" \t ");
    photo.imageUrl = "https://cdn.example.com/p.jpg";
    photo.buttons = {"  Book a call \t", "", " \t", "\tPrices"};
    auto reply = text("  keep my spaces  ");
    reply.clientId = "";
    reply.commentId = "c_17";
    reply.buttons = {" ", ""};
    for (const auto& m : {voice, photo, reply}) EXPECT_TRUE(IGSend::send(m).sent);

    auto sent = gw().requests("/ig/send");
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].json, json({{"to", voice.to}, {"audioUrl", voice.audioUrl}, {"clientId", "m_local_1"}}));
    EXPECT_EQ(sent[1].json, json({{"to", photo.to},
                                  {"imageUrl", photo.imageUrl},
                                  {"clientId", "m_local_1"},
                                  {"buttons", {"Book a call", "Prices"}}}));
    EXPECT_EQ(sent[2].json,
              json({{"to", reply.to}, {"text", "  keep my spaces  "}, {"clientId", ""}, {"commentId", "c_17"}}));
}

TEST_F(IGSendTest, ScheduledSendsGoThroughTheGatewayClient) {
    gw().on("/ig/schedule", Reply::json({{"ok", true}, {"error", "That time has passed."}}));
    EXPECT_EQ(IGSchedule::schedule("1784", "later", 1'700'000'123.9, false),
              (IGSchedule::Outcome{false, "That time has passed."}));
    gw().on("/ig/schedule", Reply::json({{"ok", true}}));
    EXPECT_EQ(IGSchedule::schedule("1784", "later", 1'700'000'123.9, true), (IGSchedule::Outcome{true, ""}));
    gw().on("/ig/schedule", Reply::json({{"ok", "yes"}}));
    EXPECT_EQ(IGSchedule::schedule("1784", "later", 0, true), (IGSchedule::Outcome{false, ""}));
    const auto asked = gw().requests("/ig/schedule");
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].json["at"], 1'700'000'123);
    EXPECT_EQ(asked[0].json["cancelOnReply"], false);
    EXPECT_EQ(asked[0].json["token"], "tok-123");
    gw().on("/ig/schedule", Reply::json({{"error", "down"}}, 500));
    EXPECT_FALSE(IGSchedule::schedule("1784", "later", 0, true).ok);

    gw().on("/ig/scheduled",
            Reply::json({{"pending", {{{"id", "s1"}, {"to", "1784"}, {"text", "hi"}, {"at", 1.7e9}}, "junk"}},
                         {"done",
                          {{{"id", "s2"},
                            {"state", "sent"},
                            {"cancelOnReply", false},
                            {"doneAt", 1'700'000'500.5},
                            {"error", 3}}}}}));
    const auto listing = IGSchedule::list("1784");
    ASSERT_EQ(listing.pending.size(), 1u);
    EXPECT_EQ(listing.pending[0].state, "pending");
    EXPECT_TRUE(listing.pending[0].cancelOnReply);
    EXPECT_EQ(listing.pending[0].at, 1.7e9);
    ASSERT_EQ(listing.done.size(), 1u);
    EXPECT_EQ(listing.done[0].state, "sent");
    EXPECT_FALSE(listing.done[0].cancelOnReply);
    EXPECT_EQ(listing.done[0].doneAt, 1'700'000'500.5);
    EXPECT_EQ(listing.done[0].error, "");
    EXPECT_EQ(gw().requests("/ig/scheduled").back().json["to"], "1784");

    gw().on("/ig/scheduled", Reply::json({{"pending", {{"id", "s1"}}}}));  // an object, not a list
    EXPECT_TRUE(IGSchedule::list("1784").pending.empty());
    gw().on("/ig/unschedule", Reply::text("nope", 500));
    IGSchedule::cancel("s1");
    EXPECT_EQ(gw().requests("/ig/unschedule").back().json["id"], "s1");
}

}  // namespace
}  // namespace tavik::test
