#include "ui/messaging/voice_pill.h"

#include "core/messaging/audio_play.h"
#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_share.h"
#include "core/messaging/picture_arrivals.h"
#include "core/messaging/voice_message_content.h"
#include "core/platform/app_paths.h"
#include "core/store/data_store.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "look_frame.h"
#include "messaging/loopback_public_host.h"
#include "support/qt/shots.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"
#include "ui/messaging/voice_player.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QMenu>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>

namespace tavik {
namespace {
namespace fs = std::filesystem;

// Sound in virtual time: every opened file lasts `seconds`, plays from
// `position`, and ends when the test calls `finish`.
class FakeVoiceOutput final : public AudioOutput {
public:
    class Player final : public AudioOutput::Player {
    public:
        explicit Player(FakeVoiceOutput& out) : out_(out) {}
        ~Player() override { out_.finish_ = nullptr; }
        bool play() override { return true; }
        void pause() override {}
        void stop() override {}
        double currentTime() const override { return out_.position; }
        double duration() const override { return out_.seconds; }
        void setRate(double) override {}
        void setFinished(std::function<void()> finished) override { out_.finish_ = std::move(finished); }

    private:
        FakeVoiceOutput& out_;
    };
    std::unique_ptr<AudioOutput::Player> open(const std::string& path) override {
        opened.push_back(path);
        position = 0;
        return std::make_unique<Player>(*this);
    }
    void finish() {
        if (finish_) finish_();
    }
    double seconds = 83.4;
    double position = 0;
    std::vector<std::string> opened;

private:
    std::function<void()> finish_;
};

VoicePill::Fields note(std::string id, bool outbound, std::string path = "", std::string transcript = "") {
    VoicePill::Fields f;
    f.seed = id;
    f.messageId = std::move(id);
    f.duration = "0:42";
    f.outbound = outbound;
    f.path = std::move(path);
    f.transcript = std::move(transcript);
    return f;
}

class VoicePillTest : public ::testing::Test {
protected:
    void SetUp() override {
        MainThread::install(nullptr);
        AvatarFile::forgetResolved();
        VoicePlayer::installForTesting(&player_);
        VoicePill::installServices({nullptr, [this](const std::string& stored) { wanted_.push_back(stored); }});
    }
    void TearDown() override {
        for (const auto& file : written_) fs::remove(file);
        VoicePill::installServices({});
        VoicePlayer::installForTesting(nullptr);
        AvatarFile::forgetResolved();
        MainThread::drain();
    }
    // An audio file in the workspace's media folder; its stored path.
    std::string audio(const std::string& name) {
        const fs::path file = DataStore::nativeDir() / "ig-media" / name;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "voice";
        written_.push_back(file);
        return "ig-media/" + name;
    }
    // Pills side by side in a frame of one look.
    static std::unique_ptr<QWidget> frameOf(Appearance look, std::vector<VoicePill*> pills) {
        auto frame = test::lookFrame(look, 8);
        frame->layout()->setAlignment(Qt::AlignTop);
        for (auto* pill : pills) frame->layout()->addWidget(pill);
        frame->show();
        frame->adjustSize();
        return frame;
    }

    std::vector<fs::path> written_;
    ManualDelayScheduler timers_;
    FakeVoiceOutput output_;
    AudioPlay player_{output_, timers_};
    std::vector<std::string> wanted_;
};

TEST_F(VoicePillTest, BarsFollowTheShapeAndTheWidthFollowsTheBarsWanted) {
    struct Case {
        const char* shape;
        int maxBars;
        std::size_t bars;
        int width;
    };
    const std::string ninety(90, '5');
    for (const Case& c : {Case{"012345678998", 30, 12, 277}, Case{ninety.c_str(), 30, 30, 277}, Case{"", 30, 30, 277},
                          Case{"", 20, 20, 222}, Case{"", 0, 0, 112}}) {
        SCOPED_TRACE(std::string(c.shape) + " " + std::to_string(c.maxBars));
        auto f = note("m_1", false);
        f.shape = c.shape;
        f.maxBars = c.maxBars;
        VoicePill pill(f);
        EXPECT_EQ(pill.heights().size(), c.bars);
        EXPECT_EQ(pill.width(), c.width);
        EXPECT_EQ(pill.sizeHint().width(), c.width);
    }
    VoicePill seeded(note("m_1", true));
    EXPECT_EQ(seeded.heights(), VoiceMessageContent::heights("m_1", 30));
}

TEST_F(VoicePillTest, ASecondPillStopsTheFirstAndTheSpeedIsShared) {
    auto first = note("m_1", true, audio("va_first.m4a"));
    first.duration = "0:00";  // no stored length: the player's is shown while loaded
    auto* one = new VoicePill(first);
    auto* two = new VoicePill(note("m_2", false, audio("va_second.m4a")));
    auto frame = frameOf(Appearance::aqua, {one, two});
    EXPECT_EQ(one->glyph(), "play.fill");
    EXPECT_EQ(one->shownDuration(), "0:00");
    EXPECT_EQ(one->playButton()->accessibleName(), "Play voice message, 0:00");

    one->playButton()->click();
    EXPECT_EQ(one->glyph(), "pause.fill");
    EXPECT_EQ(one->playButton()->accessibleName(), "Pause voice message");
    EXPECT_EQ(one->shownDuration(), "1:23");
    output_.position = 83.4 / 2;
    timers_.advance(0.1);
    EXPECT_EQ(one->litBars(), 15);
    EXPECT_EQ(two->litBars(), 0);

    // Paused, the played half stays lit.
    one->playButton()->click();
    EXPECT_EQ(one->glyph(), "play.fill");
    EXPECT_EQ(one->litBars(), 15);

    two->playButton()->click();
    EXPECT_EQ(one->glyph(), "play.fill");
    EXPECT_EQ(one->litBars(), 0);
    EXPECT_EQ(one->shownDuration(), "0:00");
    EXPECT_EQ(two->glyph(), "pause.fill");
    EXPECT_EQ(output_.opened, (std::vector<std::string>{one->localFile(), two->localFile()}));

    // A speed picked in one pill's menu shows in the other's.
    auto menu = one->contextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Playback speed: 1x");
    menu->actions()[0]->trigger();
    EXPECT_EQ(two->contextMenu()->actions()[0]->text(), "Playback speed: 1.5x");

    // Played to its end: nothing loaded, the length back to the stored one.
    one->playButton()->click();
    EXPECT_EQ(one->shownDuration(), "1:23");
    output_.finish();
    MainThread::drain();
    EXPECT_EQ(one->glyph(), "play.fill");
    EXPECT_EQ(one->shownDuration(), "0:00");
    EXPECT_EQ(one->litBars(), 0);
}

TEST_F(VoicePillTest, TranscriptSectionMenuAndCopy) {
    for (const std::string placeholder : {"voice message", " Audio MESSAGE\n", "\tVOICE message "}) {
        VoicePill pill(note("m_1", false, "", placeholder));
        EXPECT_EQ(pill.transcriptToggle(), nullptr) << placeholder;
        const auto menu = pill.contextMenu();
        EXPECT_EQ(menu->actions().size(), 1) << placeholder;
    }

    auto* pill = new VoicePill(note("m_1", false, "", "  Can we move Thursday's call to Friday at 3?\n"));
    auto frame = frameOf(Appearance::aqua, {pill});
    ASSERT_NE(pill->transcriptToggle(), nullptr);
    EXPECT_EQ(pill->transcriptToggle()->accessibleName(), "Show transcript");
    EXPECT_FALSE(pill->transcriptText()->isVisible());
    const int closed = pill->height();

    pill->transcriptToggle()->click();
    EXPECT_TRUE(pill->expanded());
    EXPECT_EQ(pill->transcriptToggle()->accessibleName(), "Hide transcript");
    EXPECT_EQ(pill->transcriptToggle()->accessibleDescription(), "Expanded");
    EXPECT_TRUE(pill->transcriptText()->isVisible());
    EXPECT_EQ(pill->transcriptText()->text(), "Can we move Thursday's call to Friday at 3?");
    EXPECT_TRUE(pill->transcriptText()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_GT(pill->height(), closed + pill->transcriptText()->height());

    auto menu = pill->contextMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[1]->text(), "Copy transcript");
    menu->actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Can we move Thursday's call to Friday at 3?");

    // No file here and no link: the button is off, the rest still shows.
    EXPECT_FALSE(pill->playButton()->isEnabled());
    EXPECT_EQ(wanted_, (std::vector<std::string>{"ig-media/va_m_1.m4a"}));
    // The store delivers it: the arrivals tick and the pill finds it.
    audio("va_m_1.m4a");
    PictureArrivals::shared().useScheduler(nullptr);
    PictureArrivals::shared().bump();
    EXPECT_TRUE(pill->playButton()->isEnabled());
    EXPECT_EQ(pill->localFile(), (DataStore::nativeDir() / "ig-media" / "va_m_1.m4a").string());
}

// An inbound note whose id holds "/" and "../": the pill asks the store for
// the one file name the fetch writes, fetches it from the link once however
// often it is pressed, finds it inside the media folder and plays it.
TEST_F(VoicePillTest, AFetchedNoteWithAHostileIdLandsInsideTheMediaFolderAndPlays) {
    test::TestGateway gateway(test::TestGateway::Mode::tls);
    gateway.on("GET", "/voice.m4a", test::Reply::text(std::string(3000, 'a'), 200, "audio/mp4"));
    AvatarFile::setAddressCheck(test::loopbackPlaysPublicHost(gateway.port()));
    test::TempDir folder;
    TavikDB db(folder.path() / "db");
    db.setWriteEnabled([] { return true; });
    ASSERT_TRUE(db.open());
    const std::string id = "a/../../b";
    ASSERT_TRUE(db.writeLocal([&](sqlite3* h) {
        Statement st(h,
                     "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, updated_at) "
                     "VALUES (?, 't_1', 'in', 'voice', 'voice message', 1, 1)");
        st.bind(1, id);
        return st.step() == SQLITE_DONE;
    }));
    IGShare::Options o;
    o.db = &db;
    o.fetchFromStore = [](const std::string&) { return false; };
    o.reloadLive = [] {};
    IGShare share(std::move(o));
    VoicePill::installServices(
        {[&](const std::string& link, const std::string& messageId) { return share.fetchAudio(link, messageId); },
         [this](const std::string& stored) { wanted_.push_back(stored); }});

    // Every file of the program's data folder before the fetch.
    auto files = [] {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(AppPaths::dataRoot()))
            if (e.is_regular_file() || e.is_symlink()) out.insert(e.path().string());
        return out;
    };
    const auto before = files();

    auto f = note(id, false);
    f.link = gateway.baseUrl() + "/voice.m4a";
    auto* pill = new VoicePill(f);
    auto frame = frameOf(Appearance::darkAqua, {pill});
    EXPECT_EQ(wanted_, (std::vector<std::string>{"ig-media/va_a_.._.._b.m4a"}));
    ASSERT_TRUE(pill->playButton()->isEnabled());

    pill->playButton()->click();
    pill->playButton()->click();  // ignored while the fetch runs
    EXPECT_TRUE(pill->fetching());
    EXPECT_EQ(pill->glyph(), "");
    EXPECT_FALSE(pill->playButton()->isEnabled());
    ASSERT_TRUE(MainThread::waitForWork(std::chrono::seconds(30)));
    MainThread::drain();

    EXPECT_FALSE(pill->fetching());
    EXPECT_EQ(gateway.requestCount(), 1u);
    const fs::path workspace = DataStore::nativeDir();
    EXPECT_EQ(pill->localFile(), (workspace / "ig-media" / "va_a_.._.._b.m4a").string());
    EXPECT_EQ(pill->glyph(), "pause.fill");
    EXPECT_EQ(output_.opened, std::vector<std::string>{pill->localFile()});
    std::optional<std::string> stored;
    db.read([&](sqlite3* h) {
        Statement st(h, "SELECT media_path FROM messages WHERE id = ?");
        st.bind(1, id);
        if (st.step() == SQLITE_ROW) stored = st.optText(0);
    });
    EXPECT_EQ(stored, "ig-media/va_a_.._.._b.m4a");

    // The one new file of the data folder is the note, inside the media folder.
    std::vector<std::string> added;
    for (const auto& file : files())
        if (!before.count(file)) added.push_back(file);
    written_.push_back(workspace / "ig-media" / "va_a_.._.._b.m4a");
    EXPECT_EQ(added, std::vector<std::string>{(workspace / "ig-media" / "va_a_.._.._b.m4a").string()});
    AvatarFile::setAddressCheck(nullptr);
}

TEST_F(VoicePillTest, PillsInBothLooks) {
    auto shaped = note("m_out", true, audio("va_shot.m4a"), "");
    shaped.shape = "1247986532123578986421235679865432124689";
    auto inbound = note("m_in", false, "", "Hey! Quick one: can we move Thursday's call to Friday at 3pm? Same link.");
    inbound.link = "https://cdn.example.com/voice.m4a";
    for (const Appearance look : {Appearance::aqua, Appearance::darkAqua}) {
        SCOPED_TRACE(test::lookName(look));
        auto* out = new VoicePill(shaped);
        auto* in = new VoicePill(inbound);
        auto* open = new VoicePill(inbound);
        auto frame = frameOf(look, {out, in, open});
        out->playButton()->click();
        output_.position = 83.4 * 0.4;
        timers_.advance(0.1);
        open->transcriptToggle()->click();
        frame->adjustSize();
        for (const double scale : {1.0, 2.0})
            test::saveShot(frame.get(), QStringLiteral("voice-pill-%1").arg(test::lookName(look)), scale);
        player_.stop();
    }
}

}  // namespace
}  // namespace tavik
