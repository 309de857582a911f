#include "core/messaging/composer_model.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/health/product_telemetry.h"
#include "core/messaging/ig_hooks.h"
#include "core/messaging/ig_typing.h"
#include "core/platform/audio_recorder.h"
#include "core/platform/file_picker.h"
#include "core/platform/preferences.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/test_gateway.h"
#include "tools_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>

namespace tavik::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kHosted = "https://files.example/h/abc";

// Answers the next photo the composer asks for and counts the questions.
class FakePicker final : public FilePicker {
public:
    std::optional<fs::path> choosePhoto() override {
        ++asked;
        return next;
    }
    std::optional<fs::path> next;
    int asked = 0;
};

// Ann ("p1", thread "t1") has an igsid; Bo ("p2", thread "t2") too. The
// loopback gateway hosts files, sends and takes typing indicators.
class ComposerModelTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        Preferences::standard().set(GatewayAddress::kPreferenceKey, gw_.baseUrl());
        Preferences::standard().set(GatewayAddress::kInstagramPreferenceKey, gw_.baseUrl());
        AccountCredential::installSource([] {
            AccountCredential c;
            c.token = "tok-composer";
            return std::optional<AccountCredential>(c);
        });
        seedComposerLeads("1784200");
        gw_.on("/ig/send", Reply::json({{"messageId", "mid.1"}}));
        gw_.on("/ig/typing", Reply::json({{"ok", true}}));
        gw_.on("/files/upload", Reply::json({{"url", kHosted}}));

        IGTyping::Options t;
        t.clock = &clock_;
        t.db = db_.get();
        t.connected = [] { return true; };
        typing_ = std::make_unique<IGTyping>(std::move(t));

        photo_ = home_->path() / "pick.png";
        std::ofstream(photo_, std::ios::binary) << std::string("\x89PNG\r\n\x1a\n0000", 12);
        ProductTelemetry::installTap([this](ProductEvent e, const json& properties) {
            std::lock_guard lock(eventsMutex_);
            events_.push_back(std::string(rawValue(e)) + properties.dump());
        });
        model_ = make("p1", "t1");
    }
    void TearDown() override {
        model_->settle();
        model_.reset();
        ProductTelemetry::installTap(nullptr);
        typing_->settle();
        typing_.reset();
        IGHooks::install({});
        MainThread::drain();
        AccountCredential::installSource(nullptr);
        Preferences::standard().remove(GatewayAddress::kPreferenceKey);
        Preferences::standard().remove(GatewayAddress::kInstagramPreferenceKey);
        ToolsTest::TearDown();
    }

    std::unique_ptr<ComposerModel> make(const std::string& person, const std::string& thread) {
        ComposerModel::Env env;
        env.db = db_.get();
        env.clock = &clock_;
        env.delays = &delays_;
        env.picker = &picker_;
        env.typing = typing_.get();
        env.photoFolder = home_->path() / "workspace";
        env.queuePicture = [this](const std::string& stored) { queued_.push_back(stored); };
        env.voice.makeRecorder = AudioRecorder::tone(clock_, 440);
        env.voice.folder = voiceFolder();
        return std::make_unique<ComposerModel>(person, thread, std::nullopt, std::move(env));
    }

    fs::path voiceFolder() const { return home_->path() / "voice"; }
    int voiceFiles() const {
        std::error_code ec;
        int n = 0;
        for (auto it = fs::directory_iterator(voiceFolder(), ec); !ec && it != fs::directory_iterator(); ++it) ++n;
        return n;
    }
    // Moves the recorder's clock and its tick together, 0.1 s at a time.
    void record(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 10 + 0.5); ++i) {
            clock_.advance(0.1);
            delays_.advance(0.1);
        }
    }
    ComposerModel::Attached link(const std::string& url, const std::string& id) {
        return {ComposerLink{"l1", "Price list", "https://shop.example/p", "bio", "shop.example/p"}, url, id, 1};
    }
    std::string row(const std::string& columns, const std::string& where = "direction = 'out'") {
        return text("SELECT " + columns + " FROM messages WHERE " + where +
                    " ORDER BY sent_at DESC, rowid DESC LIMIT 1")
            .value_or("<none>");
    }
    int outRows() { return rows("SELECT id FROM messages WHERE direction = 'out'"); }
    std::vector<json> sends() {
        std::vector<json> out;
        for (auto& r : gw_.requests("/ig/send")) out.push_back(r.json);
        return out;
    }

    TestGateway gw_;
    ManualDelayScheduler delays_;
    FakePicker picker_;
    std::unique_ptr<IGTyping> typing_;
    std::unique_ptr<ComposerModel> model_;
    // What the composer and its deliveries reported, in order; deliveries
    // report from their own threads.
    std::vector<std::string> events() {
        std::lock_guard lock(eventsMutex_);
        return events_;
    }
    // Only what the composer itself reports; its deliveries' events may still
    // be on their way.
    std::vector<std::string> own() {
        std::vector<std::string> out;
        for (auto& e : events())
            if (e.rfind("message_send_requested", 0) == 0 || e.rfind("draft_send_requested", 0) == 0) out.push_back(e);
        return out;
    }
    std::mutex eventsMutex_;
    std::vector<std::string> events_;
    std::vector<std::string> queued_;
    fs::path photo_;
};

TEST_F(ComposerModelTest, ATextIsRecordedBeforeTheGatewayHearsOfItThenStampedSent) {
    std::latch arrived(1), latch(1);
    gw_.on("/ig/send", [&](const GatewayRequest&) {
        arrived.count_down();
        latch.wait();
        return Reply::json({{"messageId", "mid.77"}});
    });
    model_->setDraft("hi");
    model_->send();

    // The call has returned: the row is there, undelivered, the composer empty.
    const std::string id = row("id");
    EXPECT_EQ(id.rfind("m_", 0), 0u);
    EXPECT_EQ(id.size(), 38u);
    EXPECT_EQ(row("body || '|' || kind || '|' || IFNULL(send_state, 'NULL')"), "hi|text|NULL");
    EXPECT_EQ(model_->draft().get(), "");
    arrived.wait();
    EXPECT_EQ(row("IFNULL(send_state, 'NULL')"), "NULL");  // the gateway holds its answer
    latch.count_down();
    model_->settle();

    EXPECT_EQ(row("send_state || '|' || external_id || '|' || (delivered_at IS NOT NULL)"), "sent|mid.77|1");
    ASSERT_EQ(sends().size(), 1u);
    EXPECT_EQ(sends()[0]["clientId"], id);
    EXPECT_EQ(sends()[0]["text"], "hi");
    EXPECT_EQ(events(),
              (std::vector<std::string>{"message_send_requested{\"kind\":\"text\"}", "message_send_succeeded{}"}));
}

TEST_F(ComposerModelTest, WhatATextSendTakesAndWhatItLeaves) {
    std::vector<std::pair<std::vector<std::string>, std::string>> marked;
    IGHooks hooks;
    hooks.markLinksSent = [&](const std::vector<std::string>& slugs, const std::string& message) {
        marked.emplace_back(slugs, message);
        return static_cast<int>(slugs.size());
    };
    IGHooks::install(hooks);

    // Blank: nothing to send.
    model_->setDraft(" \n\t ");
    EXPECT_FALSE(model_->canSend());
    model_->send();
    EXPECT_EQ(outRows(), 0);

    // Trimmed words, then the links in order, one space apart.
    model_->setDraft("  two words ");
    model_->arrive(link("https://tvk.example/go/ab12", "a1"));
    model_->arrive(link("tvk.example/go/cd34?x=1", "a2"));
    model_->send();
    EXPECT_EQ(row("body"), "two words https://tvk.example/go/ab12 tvk.example/go/cd34?x=1");
    ASSERT_EQ(marked.size(), 1u);
    EXPECT_EQ(marked[0].first, (std::vector<std::string>{"ab12", "cd34"}));
    EXPECT_EQ(marked[0].second, row("id"));
    EXPECT_TRUE(model_->attached().get().empty());
    EXPECT_EQ(own().back(), "message_send_requested{\"kind\":\"link\"}");

    // A link with no short link and no words: sendable, but nothing to write.
    model_->arrive(link("", "a3"));
    EXPECT_TRUE(model_->canSend());
    model_->send();
    EXPECT_EQ(outRows(), 1);
    EXPECT_EQ(model_->attached().get().size(), 1u);
    model_->remove("a3");

    // A closed store keeps everything for another try and says nothing.
    const auto eventsBefore = own().size();
    writable_ = false;
    model_->setDraft("later");
    model_->arrive(link("https://tvk.example/go/ef56", "a4"));
    model_->setUsedDraft("later");
    model_->send();
    EXPECT_EQ(outRows(), 1);
    EXPECT_EQ(model_->draft().get(), "later");
    EXPECT_EQ(model_->attached().get().size(), 1u);
    EXPECT_EQ(model_->usedDraft().get(), std::optional<std::string>("later"));
    EXPECT_EQ(own().size(), eventsBefore);
    EXPECT_EQ(marked.size(), 1u);

    // An assistant draft sent as it came: not edited, not kept as a correction.
    writable_ = true;
    model_->remove("a4");
    model_->setDraft("See you at 5");
    model_->setUsedDraft(" See you at 5\n");
    model_->send();
    EXPECT_EQ(row("body"), "See you at 5");
    EXPECT_EQ(own().back(), "draft_send_requested{\"edited\":false}");
    EXPECT_EQ(model_->usedDraft().get(), std::nullopt);
    EXPECT_EQ(rows("SELECT id FROM corrections"), 0);

    // An edited one is kept as a correction.
    model_->setDraft("See you at 6");
    model_->setUsedDraft("See you at 5");
    model_->send();
    EXPECT_EQ(own().back(), "draft_send_requested{\"edited\":true}");
    EXPECT_EQ(rows("SELECT id FROM corrections"), 1);
}

TEST_F(ComposerModelTest, TheSlashMenuFollowsTheDraft) {
    const std::vector<std::pair<std::string, bool>> cases = {{"/", true},   {"/a", false}, {"/", true}, {" /", false},
                                                             {"/ ", false}, {"//", false}, {"", false}};
    for (const auto& [draft, open] : cases) {
        model_->setDraft(draft);
        EXPECT_EQ(model_->slashOpen().get(), open) << '"' << draft << '"';
    }
}

TEST_F(ComposerModelTest, AnotherThreadEmptiesTheComposerAndLeavesTheOldThread) {
    model_->setDraft("hello");
    typing_->settle();
    model_->arrive(link("https://tvk.example/go/ab12", "a1"));
    model_->setUsedDraft("hello there");
    model_->show("p2", "t2", 1'700'050'000.0);
    typing_->settle();

    EXPECT_EQ(model_->draft().get(), "");
    EXPECT_TRUE(model_->attached().get().empty());
    EXPECT_EQ(model_->usedDraft().get(), std::optional<std::string>("hello there"));
    EXPECT_EQ(model_->threadId(), "t2");
    std::vector<std::string> typing;
    for (auto& r : gw_.requests("/ig/typing"))
        typing.push_back(r.json.value("action", "") + ">" + r.json.value("to", ""));
    EXPECT_EQ(typing, (std::vector<std::string>{"typing_on>1784100", "typing_off>1784100"}));
}

TEST_F(ComposerModelTest, APhotoIsHostedFromItsKeptCopyAndSentAsAnImage) {
    std::latch latch(1);
    gw_.on("/files/upload", [&](const GatewayRequest&) {
        latch.wait();
        return Reply::json({{"url", kHosted}});
    });
    picker_.next = photo_;
    model_->sendPhoto();
    EXPECT_TRUE(model_->sendingPhoto().get());
    const std::string kept = row("media_path");
    EXPECT_EQ(kept.rfind("ig-media/out_", 0), 0u);
    EXPECT_EQ(queued_, std::vector<std::string>{kept});
    EXPECT_EQ(row("kind || '|' || media_link || '|' || IFNULL(send_state, 'NULL')"), "image||NULL");

    // While it is on its way, another photo is not even asked for.
    model_->sendPhoto();
    EXPECT_EQ(picker_.asked, 1);
    latch.count_down();
    model_->settle();

    EXPECT_FALSE(model_->sendingPhoto().get());
    const auto uploads = gw_.requests("/files/upload");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].json["name"], fs::path(kept).filename().string());
    EXPECT_EQ(row("media_path || '|' || media_link || '|' || send_state"), kept + "|" + kHosted + "|sent");
    ASSERT_EQ(sends().size(), 1u);
    EXPECT_EQ(sends()[0]["imageUrl"], kHosted);
    EXPECT_FALSE(sends()[0].contains("text"));
    // A photo raises no request of its own; its delivery reports like a text's.
    EXPECT_EQ(events(), std::vector<std::string>{"message_send_succeeded{}"});
}

TEST_F(ComposerModelTest, APhotoThatCannotBeHostedIsMarkedAndNotSent) {
    gw_.on("/files/upload", Reply::json({{"error", "disk full"}}));
    picker_.next = photo_;
    model_->sendPhoto();
    model_->settle();
    EXPECT_EQ(row("send_state || '|' || send_error"), "upload_failed|The gateway refused it: disk full");
    EXPECT_TRUE(sends().empty());
    EXPECT_FALSE(model_->sendingPhoto().get());

    // A cancelled chooser changes nothing.
    picker_.next.reset();
    model_->sendPhoto();
    EXPECT_EQ(outRows(), 1);
}

TEST_F(ComposerModelTest, AHeldVoiceNoteIsRecordedThenHostedAndSentAsAudio) {
    model_->openMic();
    ASSERT_TRUE(model_->mic().recording().get());
    EXPECT_TRUE(model_->recordingOrHolding());
    record(2);
    model_->voiceKey();
    ASSERT_TRUE(model_->take().get());
    const auto take = *model_->take().get();
    EXPECT_FALSE(model_->mic().recording().get());
    EXPECT_TRUE(model_->recordingOrHolding());
    EXPECT_TRUE(events().empty());

    // A refused write keeps the take for another try.
    writable_ = false;
    model_->voiceKey();
    EXPECT_EQ(model_->take().get(), take);
    EXPECT_EQ(model_->micFault().get(), "That note could not be saved.");
    EXPECT_EQ(outRows(), 0);
    writable_ = true;

    model_->voiceKey();
    EXPECT_FALSE(model_->take().get());
    EXPECT_EQ(model_->micFault().get(), "");
    EXPECT_EQ(row("kind || '|' || duration_ms || '|' || media_path"),
              "voice|" + std::to_string(static_cast<long long>(take.seconds * 1000)) + "|" + take.path);
    EXPECT_EQ(row("media_shape"), take.packed());
    EXPECT_EQ(row("length(media_shape)"), "56");
    model_->settle();
    ASSERT_EQ(sends().size(), 1u);
    EXPECT_EQ(sends()[0]["audioUrl"], kHosted);
    EXPECT_EQ(row("send_state || '|' || IFNULL(media_link, 'NULL')"), "sent|NULL");
    EXPECT_EQ(gw_.requests("/files/upload")[0].json["name"], fs::path(take.path).filename().string());
}

TEST_F(ComposerModelTest, AVoiceNoteThatCannotBeHostedIsRefused) {
    gw_.on("/files/upload", Reply::json({{"error", "too big"}}));
    model_->openMic();
    record(1);
    model_->voiceKey();
    model_->voiceKey();
    model_->settle();
    EXPECT_EQ(row("send_state || '|' || send_error"), "refused|The gateway refused it: too big");
    EXPECT_TRUE(sends().empty());
}

TEST_F(ComposerModelTest, ATooShortNoteLeavesNothingAndSaysSo) {
    model_->openMic();
    record(0.3);
    model_->voiceKey();
    EXPECT_FALSE(model_->take().get());
    EXPECT_FALSE(model_->recordingOrHolding());
    EXPECT_EQ(model_->micFault().get(), "Too short to send.");
    EXPECT_EQ(voiceFiles(), 0);
    model_->voiceKey();  // nothing held: nothing sent
    EXPECT_EQ(outRows(), 0);

    // The message outlives the next opening; closing clears it.
    model_->openMic();
    EXPECT_EQ(model_->micFault().get(), "Too short to send.");
    model_->cancelMic();
    EXPECT_EQ(model_->micFault().get(), "");
}

TEST_F(ComposerModelTest, ANoteTheLimitStoppedIsHeldAndCanBeSent) {
    model_->openMic();
    record(181);
    EXPECT_FALSE(model_->mic().recording().get());
    ASSERT_TRUE(model_->take().get());
    EXPECT_GE(model_->take().get()->seconds, 179.9);
    EXPECT_TRUE(fs::exists(model_->take().get()->path));
    model_->voiceKey();
    model_->settle();
    EXPECT_EQ(row("kind || '|' || send_state"), "voice|sent");
    EXPECT_EQ(sends().size(), 1u);
}

TEST_F(ComposerModelTest, CancellingThrowsTheAudioAwayAndTouchesNoMessage) {
    model_->openMic();
    record(1);
    model_->cancelMic();
    EXPECT_FALSE(model_->recordingOrHolding());
    EXPECT_EQ(voiceFiles(), 0);

    model_->openMic();
    record(1);
    model_->voiceKey();
    ASSERT_TRUE(model_->take().get());
    EXPECT_EQ(voiceFiles(), 1);
    model_->cancelMic();
    EXPECT_FALSE(model_->take().get());
    EXPECT_EQ(voiceFiles(), 0);
    EXPECT_EQ(outRows(), 0);
    EXPECT_EQ(gw_.requestCount(), 0u);
}

TEST_F(ComposerModelTest, SlowMotionScalesTheSlotAndGoesBackOnTheNextTurn) {
    model_->setSlowMo(3);
    EXPECT_DOUBLE_EQ(model_->slotMoveSeconds(), 1.02);
    model_->arrive(link("https://tvk.example/go/ab12", "a1"));
    EXPECT_EQ(model_->attached().get()[0].motionScale, 3);
    EXPECT_EQ(model_->slowMo().get(), 1);

    model_->setSlowMo(0.5);
    EXPECT_DOUBLE_EQ(model_->slotMoveSeconds(), 0.34);
    model_->closeMic();
    EXPECT_EQ(model_->slowMo().get(), 0.5);
    delays_.advance(0);
    EXPECT_EQ(model_->slowMo().get(), 1);
}

TEST_F(ComposerModelTest, TheReplyWindowRunsFromTheLastInboundMessage) {
    const double now = clock_.now();
    struct Case {
        std::optional<int> override;
        int hours;
    };
    for (const auto& c : std::vector<Case>{{0, 1}, {-5, 1}, {48, 48}, {std::nullopt, 24}}) {
        model_->setWindowOverride(c.override);
        EXPECT_EQ(model_->windowHours(), c.hours);
        EXPECT_DOUBLE_EQ(model_->windowEdge(), now + c.hours * 3600.0);  // no inbound message yet
    }
    exec(
        "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at) VALUES"
        "('in1','t1','in','text','hey',1699990000,1), ('in2','t1','in','text','hey',1699980000,1),"
        "('out1','t1','out','text','yo',1699999000,1), ('in3','t2','in','text','hey',1699999500,1)");
    model_->setWindowOverride(2);
    EXPECT_DOUBLE_EQ(model_->windowEdge(), 1699990000 + 2 * 3600.0);
}

}  // namespace
}  // namespace tavik::test
