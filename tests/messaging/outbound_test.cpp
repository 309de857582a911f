#include "core/messaging/outbound.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/inbox_reload.h"
#include "core/platform/preferences.h"
#include "core/store/demo_seed.h"
#include "core/team/actor.h"
#include "core/util/main_thread.h"
#include "support/child_process.h"
#include "support/test_gateway.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace tavik::test {
namespace {

using nlohmann::json;

constexpr const char* kOutboundStoreVariable = "TAVIK_TEST_OUTBOUND_STORE";
constexpr const char* kOutboundGatewayVariable = "TAVIK_TEST_OUTBOUND_GATEWAY";
constexpr const char* kOutboundChildTest = "OutboundChild.DISABLED_SendsIntoSilence";

// How SQLite shows a whole number of seconds stored as REAL.
std::string wholeSecondsText(double seconds) { return std::to_string(static_cast<long long>(seconds)) + ".0"; }

void signInForOutbound() {
    AccountCredential c;
    c.token = "tok-123";
    AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
}

// A workspace with Ann (two igsids, the second more confident) and Bo (none),
// each with one Instagram thread, the loopback gateway as Instagram's, and
// the inbox's reload requests counted.
class OutboundTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        gateway_ = std::make_unique<TestGateway>();
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gateway_->baseUrl());
        signInForOutbound();
        InboxReload::install([this](bool reuseSnapshot) { reloads_.push_back(reuseSnapshot); });
        exec("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1), ('p2','Bo',1)");
        exec(
            "INSERT INTO threads(id, person_id, channel, unread, last_message_at, updated_at) VALUES"
            "('t1','p1','instagram',3,5,1), ('t2','p2','instagram',1,5,1)");
        exec(
            "INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES"
            "('i1','p1','igsid','1784100',0.5,'webhook',1), ('i2','p1','igsid','1784199',0.9,'webhook',1)");
    }
    void TearDown() override {
        MainThread::drain();
        InboxReload::install(nullptr);
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        gateway_.reset();
        ToolsTest::TearDown();
    }

    TestGateway& gw() { return *gateway_; }
    std::optional<std::string> recordText(const std::string& words, const std::string& thread = "t1",
                                          const std::string& person = "p1") {
        return Outbound::record(*db_, clock_, words, thread, person, std::nullopt, std::nullopt, "");
    }
    // The reload requests that reached the main thread since the last call.
    std::vector<bool> reloads() {
        MainThread::drain();
        auto out = reloads_;
        reloads_.clear();
        return out;
    }
    std::string column(const std::string& id, const std::string& name) {
        return text("SELECT " + name + " FROM messages WHERE id = '" + id + "'").value_or("NULL");
    }

    std::unique_ptr<TestGateway> gateway_;
    std::vector<bool> reloads_;
};

TEST_F(OutboundTest, EachGatewayOutcomeIsStampedOnTheRow) {
    const std::string notConnected =
        "No Instagram account is connected to this workspace, so there is nowhere to send it. Connect one in Settings.";
    std::string closed;
    {
        TestGateway gone;
        closed = gone.baseUrl();
    }
    struct Case {
        const char* name;
        std::optional<Reply> reply;  // none: nothing listens
        const char* person;
        bool signedIn;
        bool sent;
        const char* state;
        std::string why;  // the start of the sentence
        bool requested;   // the loopback gateway sees the send
    };
    const std::vector<Case> cases = {
        {"accepted", Reply::json({{"messageId", "mid.77"}}), "p1", true, true, "sent", "NULL", true},
        {"409", Reply::json(json::object(), 409), "p1", true, false, "not_connected", notConnected, true},
        {"404", Reply::json(json::object(), 404), "p1", true, false, "outdated", "Tavik's gateway does not have", true},
        {"no server", std::nullopt, "p1", true, false, "unreachable", "Could not reach Tavik's gateway: ", false},
        {"no recipient", Reply::json({{"messageId", "mid.x"}}), "p2", true, false, "no_recipient",
         Outbound::kNoRecipientWhy, false},
        {"signed out", Reply::json({{"messageId", "mid.x"}}), "p1", false, false, "not_signed_in",
         "This Mac is not signed in to Tavik.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw().clearLog();
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, c.reply ? gw().baseUrl() : closed);
        if (c.reply) gw().on("/ig/send", *c.reply);
        if (c.signedIn)
            signInForOutbound();
        else
            AccountCredential::installSource(nullptr);
        clock_.advance(10);
        const double recordedAt = clock_.now();
        const std::string thread = std::string(c.person) == "p1" ? "t1" : "t2";
        const auto id = recordText("hello there", thread, c.person);
        ASSERT_TRUE(id);
        EXPECT_EQ(id->rfind("m_", 0), 0u);
        clock_.advance(2);

        Outbound::Delivery d;
        d.rowId = *id;
        d.personId = c.person;
        d.text = "hello there";
        d.userInitiated = true;
        EXPECT_EQ(Outbound::deliver(*db_, clock_, d), c.sent);

        EXPECT_EQ(column(*id, "send_state"), c.state);
        EXPECT_EQ(column(*id, "send_error").rfind(c.why, 0), 0u) << column(*id, "send_error");
        EXPECT_EQ(column(*id, "external_id"), c.sent ? "mid.77" : "NULL");
        EXPECT_EQ(column(*id, "delivered_at"), c.sent ? wholeSecondsText(clock_.now()) : "NULL");
        EXPECT_EQ(column(*id, "updated_at"), wholeSecondsText(clock_.now()));
        EXPECT_EQ(column(*id, "sent_at"), wholeSecondsText(recordedAt));
        EXPECT_EQ(reloads(), std::vector<bool>{false});

        const auto sent = gw().requests("/ig/send");
        if (c.requested) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].json, json({{"to", "1784199"}, {"text", "hello there"}, {"clientId", *id}}));
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(OutboundTest, RecordWritesOneRowPerKindOfMessage) {
    VoiceNote::Take voice{"/home/ann/voice/vn_1.m4a", 3.4567, 2048, {0.0, 0.5, 1.0, 0.34}};
    const auto textId = recordText("just words");
    const auto voiceId = Outbound::record(*db_, clock_, "", "t1", "p1", voice, std::nullopt, "auto_7");
    const auto photoId =
        Outbound::record(*db_, clock_, "", "t1", "p1", std::nullopt, Outbound::Photo{"/home/ann/p.jpg", ""}, "");
    voice.shape.clear();
    const auto flatId = Outbound::record(*db_, clock_, "", "t1", "p1", voice, std::nullopt, "");
    ASSERT_TRUE(textId && voiceId && photoId && flatId);

    const std::string columns =
        "direction || '|' || actor_id || '|' || kind || '|' || IFNULL(body, 'NULL') || '|' || "
        "IFNULL(media_path, 'NULL') || '|' || IFNULL(duration_ms, 'NULL') || '|' || IFNULL(media_shape, 'NULL') || "
        "'|' || IFNULL(media_link, 'NULL') || '|' || IFNULL(automation_id, 'NULL') || '|' || "
        "IFNULL(send_state, 'NULL') || IFNULL(send_error, 'NULL') || IFNULL(external_id, 'NULL') || "
        "IFNULL(delivered_at, 'NULL')";
    const std::string me = Actor::me();
    EXPECT_EQ(column(*textId, columns), "out|" + me + "|text|just words|NULL|NULL|NULL|NULL|NULL|NULLNULLNULLNULL");
    EXPECT_EQ(column(*voiceId, columns),
              "out|" + me + "|voice|NULL|/home/ann/voice/vn_1.m4a|3456|0593|NULL|auto_7|NULLNULLNULLNULL");
    EXPECT_EQ(column(*photoId, columns), "out|" + me + "|image|NULL|/home/ann/p.jpg|NULL|NULL||NULL|NULLNULLNULLNULL");
    EXPECT_EQ(column(*flatId, columns),
              "out|" + me + "|voice|NULL|/home/ann/voice/vn_1.m4a|3456|NULL|NULL|NULL|" + "NULLNULLNULLNULL");
    // Ids are "m_" and a lower-case UUID, never the same twice.
    for (const auto& id : {*textId, *voiceId, *photoId, *flatId}) {
        EXPECT_EQ(id.size(), 38u) << id;
        EXPECT_EQ(id.find_first_of("ABCDEF"), std::string::npos) << id;
    }
    EXPECT_EQ(rows("SELECT DISTINCT id FROM messages"), 4);
    // Sending makes the conversation the newest and read.
    const std::string now = wholeSecondsText(clock_.now());
    EXPECT_EQ(text("SELECT last_message_at || '|' || updated_at || '|' || unread FROM threads WHERE id = 't1'"),
              now + "|" + now + "|0");
    EXPECT_EQ(text("SELECT last_activity_at || '|' || updated_at FROM people WHERE id = 'p1'"), now + "|" + now);
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'messages' AND op = 'insert'"), 4);
    EXPECT_TRUE(reloads().empty());
}

TEST_F(OutboundTest, ARefusedRecordLeavesNoTrace) {
    const auto before = dump({"messages", "threads", "people", "changes"});
    VoiceNote::Take voice{"/v.m4a", 2, 10, {0.5}};
    // One attachment per message: a voice note and a photo are two sends.
    EXPECT_EQ(Outbound::record(*db_, clock_, "", "t1", "p1", voice, Outbound::Photo{"/p.jpg", "https://x/p.jpg"}, ""),
              std::nullopt);
    writable_ = false;
    EXPECT_EQ(recordText("while the gate is shut"), std::nullopt);
    writable_ = true;
    // A failing statement takes the whole write back with it.
    exec("CREATE TRIGGER refuse_people BEFORE UPDATE ON people BEGIN SELECT RAISE(ABORT, 'no'); END");
    EXPECT_EQ(recordText("half a send"), std::nullopt);
    exec("DROP TRIGGER refuse_people");
    EXPECT_EQ(dump({"messages", "threads", "people", "changes"}), before);
}

TEST_F(OutboundTest, StampsAndMarksAskTheInboxToReload) {
    const auto id = recordText("");
    ASSERT_TRUE(id);
    const auto changesBefore = changeRows("messages");

    EXPECT_FALSE(Outbound::stampMediaLink(*db_, clock_, *id, ""));
    EXPECT_FALSE(Outbound::stampMediaLink(*db_, clock_, "", "https://cdn.example.com/p.jpg"));
    EXPECT_EQ(changeRows("messages"), changesBefore);
    clock_.advance(5);
    EXPECT_TRUE(Outbound::stampMediaLink(*db_, clock_, *id, "https://cdn.example.com/p.jpg"));
    EXPECT_EQ(column(*id, "media_link || '|' || updated_at"), "https://cdn.example.com/p.jpg|1700000005.0");
    EXPECT_TRUE(reloads().empty());

    Outbound::mark(*db_, clock_, *id, "upload_failed", "That photo could not be uploaded.");
    EXPECT_EQ(column(*id, "send_state || '|' || send_error"), "upload_failed|That photo could not be uploaded.");
    Outbound::markFailed(*db_, clock_, *id, "The voice note could not be hosted.");
    EXPECT_EQ(column(*id, "send_state || '|' || send_error"), "refused|The voice note could not be hosted.");
    // A refused mark leaves the row as it was and still asks for the reload.
    writable_ = false;
    Outbound::mark(*db_, clock_, *id, "upload_failed", "later");
    writable_ = true;
    EXPECT_EQ(column(*id, "send_state"), "refused");
    EXPECT_EQ(reloads(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(changeRows("messages"), changesBefore + 3);
}

TEST_F(OutboundTest, LastInboundAtIsTheNewestInboundMessage) {
    EXPECT_EQ(Outbound::lastInboundAt(*db_, "t1"), std::nullopt);
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES"
        "('in_1','t1','in','text','a',100.5,1), ('in_2','t1','in','text','b',200.25,1),"
        "('out_1','t1','out','text','c',300,1), ('in_3','t2','in','text','d',400,1)");
    EXPECT_EQ(Outbound::lastInboundAt(*db_, "t1"), 200.25);
    EXPECT_EQ(Outbound::lastInboundAt(*db_, "t9"), std::nullopt);
}

// A send the program never saw the end of: the child records and delivers a
// message to a gateway that takes the request and never answers, and is
// killed there, as a crash or a forced quit would end it.
TEST_F(OutboundTest, ASendCutOffByACrashIsSettledAtTheNextLaunch) {
    gw().on("/ig/send", Reply::json({{"messageId", "mid.too.late"}}).after(std::chrono::minutes(5)));
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const pid_t child = spawn({std::string(self, static_cast<std::size_t>(n)),
                               std::string("--gtest_filter=") + kOutboundChildTest, "--gtest_also_run_disabled_tests"},
                              environmentWith({{kOutboundStoreVariable, (home_->path() / "db").string()},
                                               {kOutboundGatewayVariable, gw().baseUrl()}}));
    ASSERT_GT(child, 0);
    const bool arrived = gw().waitForRequests(1, std::chrono::seconds(60));
    ::kill(child, SIGKILL);
    waitExit(child);
    ASSERT_TRUE(arrived);
    const std::string id = gw().requests("/ig/send").at(0).json.value("clientId", "");
    ASSERT_EQ(column(id, "IFNULL(send_state, 'pending')"), "pending");

    // Rows that are not this machine's pending sends stay as they are: one
    // mirrored in from another machine, one whose id only looks similar.
    const double now = Clock::system().now();
    auto insertOut = [&](const std::string& rowId, const std::string& actor) {
        ASSERT_TRUE(db_->apply("messages", rowId, "insert", actor, [&](sqlite3* h) {
            return DemoSeed::exec(h,
                                  "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) "
                                  "VALUES(?, 't1', 'out', 'text', 'x', ?, ?)",
                                  {rowId, now, now});
        }));
    };
    insertOut("m_from_another_machine", "remote");
    insertOut("ma_look_alike", TavikDB::defaultActor());

    EXPECT_EQ(Outbound::settleInterrupted(*db_, now + 5 * 60), 0);  // still young
    EXPECT_EQ(column(id, "IFNULL(send_state, 'pending')"), "pending");
    const auto changesBefore = changeRows("messages");
    EXPECT_EQ(Outbound::settleInterrupted(*db_, now + 11 * 60), 1);
    EXPECT_EQ(column(id, "send_state || '|' || send_error"), std::string("unreachable|") + Outbound::kInterruptedWhy);
    EXPECT_EQ(column(id, "IFNULL(external_id, 'NULL') || IFNULL(delivered_at, 'NULL')"), "NULLNULL");
    EXPECT_EQ(changeRows("messages"), changesBefore + 1);
    EXPECT_EQ(reloads(), std::vector<bool>{false});
    for (const char* other : {"m_from_another_machine", "ma_look_alike"})
        EXPECT_EQ(column(other, "IFNULL(send_state, 'pending')"), "pending") << other;
    // Settled once: the next launch finds nothing.
    EXPECT_EQ(Outbound::settleInterrupted(*db_, now + 60 * 60), 0);
}

TEST(OutboundChild, DISABLED_SendsIntoSilence) {
    const char* folder = std::getenv(kOutboundStoreVariable);
    const char* gateway = std::getenv(kOutboundGatewayVariable);
    ASSERT_TRUE(folder && gateway);
    Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, std::string(gateway));
    signInForOutbound();
    TavikDB store{std::filesystem::path(folder)};
    store.setWriteEnabled([] { return true; });
    ASSERT_TRUE(store.open());
    const auto id =
        Outbound::record(store, Clock::system(), "are you there?", "t1", "p1", std::nullopt, std::nullopt, "");
    ASSERT_TRUE(id);
    Outbound::Delivery d;
    d.rowId = *id;
    d.personId = "p1";
    d.text = "are you there?";
    Outbound::deliver(store, Clock::system(), d);
    // The parent kills this process before the gateway answers.
    ADD_FAILURE() << "the send finished";
}

}  // namespace
}  // namespace tavik::test
