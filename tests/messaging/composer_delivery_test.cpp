#include "core/messaging/composer_delivery.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/health/product_telemetry.h"
#include "core/messaging/inbox_reload.h"
#include "core/messaging/outbound.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "support/test_gateway.h"
#include "tools_fixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr const char* kPhotoUrl = "https://files.example.com/u/photo.jpg";
constexpr const char* kIgsid = "1784199";

// A workspace with Ann (an igsid) and Bo (none), one loopback gateway playing
// both the gateway (uploads) and Instagram's route ("/ig/send"), and a
// signed-in machine.
class ComposerDeliveryTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        GatewayLimits limits;
        limits.call = std::chrono::seconds(10);
        GatewayLimits::set(limits);
        gateway_ = std::make_unique<TestGateway>();
        pointAt(gw().baseUrl());
        AccountCredential c;
        c.token = "tok-9";
        AccountCredential::installSource([c] { return std::optional<AccountCredential>(c); });
        InboxReload::install([](bool) {});
        exec("INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1), ('p2','Bo',1)");
        exec(
            "INSERT INTO threads(id, person_id, channel, unread, last_message_at, updated_at) VALUES"
            "('t1','p1','instagram',0,5,1), ('t2','p2','instagram',0,5,1)");
        exec(
            "INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES"
            "('i1','p1','igsid','" +
            std::string(kIgsid) + "',0.9,'webhook',1)");
        gw().on("/files/upload", Reply::json({{"url", kPhotoUrl}}));
        gw().on("/ig/send", Reply::json({{"messageId", "mid.1"}}));
        ProductTelemetry::installTap([this](ProductEvent e, const json& properties) {
            events_.push_back(std::string(rawValue(e)) + properties.dump());
        });
    }
    void TearDown() override {
        ProductTelemetry::installTap(nullptr);
        MainThread::drain();
        InboxReload::install(nullptr);
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kPreferenceKey);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        GatewayLimits::set(GatewayLimits{});
        gateway_.reset();
        ToolsTest::TearDown();
    }

    TestGateway& gw() { return *gateway_; }
    void pointAt(const std::string& base) {
        Preferences::standard().set(GatewayAddress::kPreferenceKey, base);
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, base);
    }
    std::string recordText(const std::string& words, const std::string& person = "p1") {
        const auto id =
            Outbound::record(*db_, clock_, words, person == "p1" ? "t1" : "t2", person, std::nullopt, std::nullopt, "");
        EXPECT_TRUE(id);
        return id.value_or("");
    }
    std::string recordPhoto(const fs::path& file) {
        const auto id =
            Outbound::record(*db_, clock_, "", "t1", "p1", std::nullopt, Outbound::Photo{file.string(), ""}, "");
        EXPECT_TRUE(id);
        return id.value_or("");
    }
    std::string recordVoice(const fs::path& file) {
        const auto id = Outbound::record(*db_, clock_, "", "t1", "p1", VoiceNote::Take{file.string(), 2.5, 100, {0.5}},
                                         std::nullopt, "");
        EXPECT_TRUE(id);
        return id.value_or("");
    }
    fs::path write(const std::string& name, const std::string& bytes) {
        const fs::path file = home_->path() / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    // The row's columns, NULL spelled out.
    std::string row(const std::string& id, const std::string& columns = "send_state, send_error") {
        std::string expr;
        std::string rest = columns;
        for (std::size_t at = 0; at != std::string::npos;) {
            const auto comma = rest.find(", ", at);
            const auto name = rest.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
            expr += (expr.empty() ? "" : " || '|' || ") + ("IFNULL(" + name + ", 'NULL')");
            at = comma == std::string::npos ? comma : comma + 2;
        }
        return text("SELECT " + expr + " FROM messages WHERE id = '" + id + "'").value_or("no row");
    }

    std::unique_ptr<TestGateway> gateway_;
    // The analytics each delivery raised (it runs on the test's thread here).
    std::vector<std::string> events_;
};

TEST_F(ComposerDeliveryTest, EachSendOutcomeIsStampedOnTheTextRow) {
    struct Case {
        const char* name;
        Reply reply;
        const char* person;
        bool sent;
        std::string row;  // send_state|send_error|external_id
        std::vector<std::string> events;
    };
    const std::vector<std::string> succeeded = {"message_send_succeeded{}"};
    const std::vector<std::string> failed = {"message_send_failed{}",
                                             R"(workflow_failed{"error_code":"refused","operation":"send"})"};
    const std::vector<Case> cases = {
        {"accepted", Reply::json({{"messageId", "mid.77"}}), "p1", true, "sent|NULL|mid.77", succeeded},
        {"409", Reply::json({{"error", "ignored"}}, 409), "p1", false,
         "not_connected|No Instagram account is connected to this workspace, so there is nowhere to send it. Connect "
         "one in Settings.|NULL",
         failed},
        {"401", Reply::json(json::object(), 401), "p1", false, "refused|This Mac is not signed in to Tavik.|NULL",
         failed},
        {"404", Reply::json(json::object(), 404), "p1", false,
         "outdated|Tavik's gateway does not have the send route yet — it needs deploying.|NULL", failed},
        {"200 without an id", Reply::json({{"ok", true}}), "p1", false,
         "refused|Instagram refused the message (HTTP 200).|NULL", failed},
        {"no recipient",
         Reply::json({{"messageId", "mid.x"}}),
         "p2",
         false,
         "no_recipient|Tavik has no Instagram id for this person yet.|NULL",
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gw().clearLog();
        gw().on("/ig/send", c.reply);
        events_.clear();
        const std::string id = recordText("see you at 5", c.person);
        clock_.advance(3);
        EXPECT_EQ(ComposerDelivery::text(*db_, clock_, id, c.person, "see you at 5"), c.sent);
        EXPECT_EQ(row(id, "send_state, send_error, external_id"), c.row);
        EXPECT_EQ(row(id, "delivered_at"),
                  c.sent ? std::to_string(static_cast<long long>(clock_.now())) + ".0" : "NULL");
        EXPECT_EQ(events_, c.events);

        const auto sent = gw().requests("/ig/send");
        if (std::string(c.person) == "p2") {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok-9");
        EXPECT_EQ(sent[0].json, json({{"to", kIgsid}, {"text", "see you at 5"}, {"clientId", id}}));
    }

    // Nothing listens at the address any more.
    {
        TestGateway gone;
        pointAt(gone.baseUrl());
    }
    events_.clear();
    const std::string id = recordText("anyone there?");
    EXPECT_FALSE(ComposerDelivery::text(*db_, clock_, id, "p1", "anyone there?"));
    EXPECT_EQ(row(id, "send_state"), "unreachable");
    EXPECT_EQ(events_, failed);
    EXPECT_EQ(row(id, "send_error").rfind("Could not reach Tavik's gateway: ", 0), 0u) << row(id, "send_error");
}

TEST_F(ComposerDeliveryTest, APhotoThatCannotBeHostedIsNeverSent) {
    const auto fails = [](std::string note) {
        return [note](const fs::path&) {
            return LinkUpload::Result{.url = "", .name = "p.jpg", .bytes = 0, .note = note};
        };
    };
    struct Case {
        const char* name;
        fs::path file;
        ComposerDelivery::Upload upload;  // null: the real upload
        std::string error;
    };
    const std::vector<Case> cases = {
        {"the upload's own reason", write("empty.jpg", ""), {}, "That file is empty."},
        {"the gateway's reason",
         write("p.jpg", "\xFF\xD8\xFF\xE0 a photo"),
         {},
         "The gateway refused it: Photos are paused."},
        {"no reason", write("q.jpg", "x"), fails(""), "That photo could not be uploaded."},
    };
    gw().on("/files/upload", Reply::json({{"error", "Photos are paused."}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = recordPhoto(c.file);
        EXPECT_FALSE(ComposerDelivery::photo(*db_, clock_, id, "p1", c.file, c.upload));
        EXPECT_EQ(row(id, "send_state, send_error, media_link, external_id"), "upload_failed|" + c.error + "||NULL");
    }
    EXPECT_EQ(gw().requests("/files/upload").size(), 1u);
    EXPECT_TRUE(gw().requests("/ig/send").empty());
}

TEST_F(ComposerDeliveryTest, AHostedPhotoKeepsItsLinkAndIsSentAsAnImage) {
    const fs::path file = write("out_1.png", "\x89PNG\r\n\x1A\n and the rest");
    std::vector<std::string> linkAtSend;
    const auto answer = [&](Reply reply) {
        return [&, reply](const GatewayRequest& r) {
            linkAtSend.push_back(row(r.json.value("clientId", ""), "media_link"));
            return reply;
        };
    };
    gw().on("/ig/send", answer(Reply::json({{"messageId", "mid.photo"}})));
    const std::string sentId = recordPhoto(file);
    EXPECT_TRUE(ComposerDelivery::photo(*db_, clock_, sentId, "p1", file));
    EXPECT_EQ(row(sentId, "send_state, external_id, media_link, media_path"),
              std::string("sent|mid.photo|") + kPhotoUrl + "|" + file.string());

    // A send that fails after the hosting keeps the hosted link.
    gw().on("/ig/send", answer(Reply::json(json::object(), 409)));
    const std::string failedId = recordPhoto(file);
    EXPECT_FALSE(ComposerDelivery::photo(*db_, clock_, failedId, "p1", file));
    EXPECT_EQ(row(failedId, "send_state, media_link"), std::string("not_connected|") + kPhotoUrl);

    EXPECT_EQ(linkAtSend, (std::vector<std::string>{kPhotoUrl, kPhotoUrl}));
    const auto uploads = gw().requests("/files/upload");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].json["name"], "out_1.png");
    EXPECT_EQ(uploads[0].json["type"], "image/png");
    EXPECT_EQ(uploads[0].json["scope"], "public");
    const auto sends = gw().requests("/ig/send");
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_EQ(sends[0].json, json({{"to", kIgsid}, {"imageUrl", kPhotoUrl}, {"clientId", sentId}}));
    EXPECT_EQ(sends[0].header("Authorization"), "Bearer tok-9");
}

TEST_F(ComposerDeliveryTest, AVoiceNoteIsHostedThenSentAsAudio) {
    const std::string audioUrl = "https://files.example.com/u/vn.m4a";
    gw().on("/files/upload", Reply::json({{"url", audioUrl}}));
    const fs::path take = write("vn_1.m4a", "....ftypM4A recorded sound");
    const std::string id = recordVoice(take);
    EXPECT_TRUE(ComposerDelivery::voice(*db_, clock_, id, "p1", take));
    // The hosted address only travels to Instagram: the row keeps its recording.
    EXPECT_EQ(row(id, "send_state, external_id, media_link, media_path"), "sent|mid.1|NULL|" + take.string());
    const auto uploads = gw().requests("/files/upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].json["type"], "audio/mp4");
    const auto sends = gw().requests("/ig/send");
    ASSERT_EQ(sends.size(), 1u);
    EXPECT_EQ(sends[0].json, json({{"to", kIgsid}, {"audioUrl", audioUrl}, {"clientId", id}}));

    // Hosting that fails marks the row refused, with the upload's reason or the note's own.
    gw().clearLog();
    const std::string empty = recordVoice(write("vn_2.m4a", ""));
    EXPECT_FALSE(ComposerDelivery::voice(*db_, clock_, empty, "p1", home_->path() / "vn_2.m4a"));
    EXPECT_EQ(row(empty), "refused|That file is empty.");
    const std::string silent = recordVoice(take);
    EXPECT_FALSE(ComposerDelivery::voice(*db_, clock_, silent, "p1", take, [](const fs::path&) {
        return LinkUpload::Result{.url = "", .name = "vn_1.m4a", .bytes = 26, .note = ""};
    }));
    EXPECT_EQ(row(silent), "refused|The voice note could not be hosted.");
    EXPECT_EQ(gw().requestCount(), 0u);
}

}  // namespace
}  // namespace tavik::test
