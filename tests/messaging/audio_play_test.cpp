#include "core/messaging/audio_play.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tavik {
namespace {

// What the fake output knows of one file.
struct FakeTrack {
    double duration = 4.0;
    bool opens = true;   // false: the output cannot decode it
    bool starts = true;  // false: the output will not start
};

// The state of one opened player, kept after the player is gone.
struct FakeSound {
    std::string path;
    double position = 0;
    double rate = 1.0;
    double rateAtFirstPlay = 0;
    bool sounding = false;
    bool stopped = false;
    bool destroyed = false;
    int plays = 0;
    std::function<void()> finished;
};

class FakeAudioPlayer final : public AudioOutput::Player {
public:
    FakeAudioPlayer(std::shared_ptr<FakeSound> sound, FakeTrack track) : sound_(std::move(sound)), track_(track) {}
    ~FakeAudioPlayer() override {
        sound_->destroyed = true;
        sound_->finished = nullptr;
    }
    bool play() override {
        if (!track_.starts) return false;
        if (sound_->plays++ == 0) sound_->rateAtFirstPlay = sound_->rate;
        sound_->sounding = true;
        return true;
    }
    void pause() override { sound_->sounding = false; }
    void stop() override {
        sound_->sounding = false;
        sound_->stopped = true;
    }
    double currentTime() const override { return sound_->position; }
    double duration() const override { return track_.duration; }
    void setRate(double rate) override { sound_->rate = rate; }
    void setFinished(std::function<void()> finished) override { sound_->finished = std::move(finished); }

private:
    std::shared_ptr<FakeSound> sound_;
    FakeTrack track_;
};

class FakeAudioOutput final : public AudioOutput {
public:
    std::unique_ptr<Player> open(const std::string& path) override {
        FakeTrack track = tracks.count(path) ? tracks[path] : FakeTrack{};
        if (!track.opens) return nullptr;
        auto sound = std::make_shared<FakeSound>();
        sound->path = path;
        opened.push_back(sound);
        return std::make_unique<FakeAudioPlayer>(sound, track);
    }
    std::map<std::string, FakeTrack> tracks;
    std::vector<std::shared_ptr<FakeSound>> opened;
};

class AudioPlayTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::drain(); }
    void TearDown() override { MainThread::drain(); }

    std::string file(const std::string& name) {
        auto path = dir.path() / name;
        std::ofstream(path) << "audio";
        return path.string();
    }
    FakeSound& last() { return *output.opened.back(); }
    void expectIdle() {
        EXPECT_EQ(play.playing().get(), "");
        EXPECT_EQ(play.loaded().get(), "");
        EXPECT_EQ(play.duration().get(), 0.0);
        EXPECT_EQ(play.progress().get(), 0.0);
        EXPECT_FALSE(play.hasPlayer());
        EXPECT_FALSE(play.ticking());
    }

    test::TempDir dir;
    FakeAudioOutput output;
    ManualDelayScheduler delays;
    AudioPlay play{output, delays};
};

TEST_F(AudioPlayTest, PauseKeepsThePlaceAndResumeGoesOnFromIt) {
    const std::string a = file("a.m4a");
    play.toggle(a);
    EXPECT_EQ(play.playing().get(), a);
    EXPECT_EQ(play.loaded().get(), a);
    EXPECT_EQ(play.duration().get(), 4.0);
    EXPECT_TRUE(last().sounding);

    last().position = 1.0;
    delays.advance(AudioPlay::kTickSeconds);
    EXPECT_DOUBLE_EQ(play.progress().get(), 0.25);

    play.toggle(a);
    EXPECT_EQ(play.playing().get(), "");
    EXPECT_EQ(play.loaded().get(), a);
    EXPECT_FALSE(last().sounding);
    EXPECT_FALSE(play.ticking());
    last().position = 3.0;  // not read while paused
    delays.advance(1.0);
    EXPECT_DOUBLE_EQ(play.progress().get(), 0.25);
    EXPECT_EQ(delays.pending(), 0u) << "the ticker ended with the pause";

    play.toggle(a);
    EXPECT_EQ(play.playing().get(), a);
    EXPECT_EQ(output.opened.size(), 1u) << "resumed without reloading";
    EXPECT_EQ(last().plays, 2);
    delays.advance(AudioPlay::kTickSeconds);
    EXPECT_DOUBLE_EQ(play.progress().get(), 0.75);
}

TEST_F(AudioPlayTest, AnotherPathStopsTheFirstAndStartsFromTheBeginning) {
    const std::string a = file("a.m4a"), b = file("b.m4a");
    output.tracks[b] = {10.0};
    play.toggle(a);
    last().position = 2.0;
    delays.advance(AudioPlay::kTickSeconds);
    auto first = output.opened.back();

    play.toggle(b);
    EXPECT_TRUE(first->stopped);
    EXPECT_TRUE(first->destroyed);
    EXPECT_EQ(play.playing().get(), b);
    EXPECT_EQ(play.loaded().get(), b);
    EXPECT_EQ(play.duration().get(), 10.0);
    EXPECT_EQ(play.progress().get(), 0.0);

    // Back to the first: it was forgotten, so it loads again from its start.
    play.toggle(a);
    EXPECT_EQ(output.opened.size(), 3u);
    EXPECT_EQ(last().position, 0.0);
    EXPECT_EQ(play.playing().get(), a);
}

TEST_F(AudioPlayTest, AFileThatCannotSoundLeavesThePlayerIdle) {
    struct Case {
        const char* name;
        bool exists;
        FakeTrack track;
    };
    const Case cases[] = {
        {"missing.m4a", false, {}},
        {"undecodable.m4a", true, {4.0, false, true}},
        {"silent-device.m4a", true, {4.0, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sounding = file("sounding.m4a");
        play.toggle(sounding);
        auto before = output.opened.back();
        ASSERT_EQ(play.playing().get(), sounding);

        const std::string path = c.exists ? file(c.name) : (dir.path() / c.name).string();
        output.tracks[path] = c.track;
        play.toggle(path);
        expectIdle();
        EXPECT_TRUE(before->stopped);
        EXPECT_FALSE(output.opened.back()->sounding);
    }
}

TEST_F(AudioPlayTest, RateStepsLabelsAndWhereTheyApply) {
    struct Step {
        double rate;
        const char* label;
    };
    const Step steps[] = {{1.5, "1.5x"}, {2.0, "2x"}, {1.0, "1x"}, {1.5, "1.5x"}};
    EXPECT_EQ(play.rateLabel(), "1x");
    for (const auto& s : steps) {
        play.cycleRate();
        EXPECT_EQ(play.rate().get(), s.rate);
        EXPECT_EQ(play.rateLabel(), s.label);
    }

    // The rate outlives stop and sounds from the next file's first moment.
    const std::string a = file("a.m4a");
    play.stop();
    play.toggle(a);
    EXPECT_EQ(last().rateAtFirstPlay, 1.5);

    // Changed while paused, it applies to the resumed file.
    play.toggle(a);
    play.cycleRate();
    EXPECT_EQ(last().rate, 2.0);
    play.toggle(a);
    EXPECT_TRUE(last().sounding);
    EXPECT_EQ(last().rate, 2.0);
}

TEST_F(AudioPlayTest, TheEndOfAFileMakesItIdleAndTheSamePathPlaysAgainFromTheStart) {
    const std::string a = file("a.m4a");
    play.toggle(a);
    last().position = 4.0;
    // The output reports the end from a thread of its own.
    std::thread([finished = last().finished] { finished(); }).join();
    EXPECT_EQ(play.playing().get(), a) << "nothing changes off the main thread";
    MainThread::drain();
    expectIdle();

    play.toggle(a);
    EXPECT_EQ(output.opened.size(), 2u);
    EXPECT_EQ(last().position, 0.0);
    EXPECT_EQ(play.playing().get(), a);
}

TEST_F(AudioPlayTest, AnEndReportedForAFileAlreadyReplacedStopsNothing) {
    const std::string a = file("a.m4a"), b = file("b.m4a");
    play.toggle(a);
    auto finished = last().finished;
    finished();  // queued for the main thread
    play.toggle(b);
    MainThread::drain();
    EXPECT_EQ(play.playing().get(), b);
    EXPECT_TRUE(last().sounding);
}

TEST_F(AudioPlayTest, AFileWithoutLengthKeepsProgressAtZero) {
    const std::string empty = file("empty.m4a");
    output.tracks[empty] = {0.0};
    play.toggle(empty);
    last().position = 1.0;
    delays.advance(1.0);
    EXPECT_EQ(play.progress().get(), 0.0);
    EXPECT_EQ(play.playing().get(), empty);
}

TEST_F(AudioPlayTest, ProgressTicksTenTimesASecondOnlyWhileSounding) {
    const std::string a = file("a.m4a");
    int changes = 0;
    auto watch = play.progress().observe([&](double) { ++changes; });
    play.toggle(a);
    for (int i = 1; i <= 10; ++i) {
        last().position = i * 0.1;
        delays.advance(AudioPlay::kTickSeconds);
    }
    EXPECT_EQ(changes, 10);
    EXPECT_DOUBLE_EQ(play.progress().get(), 0.25);
    delays.advance(AudioPlay::kTickSeconds);
    EXPECT_EQ(changes, 10) << "an unchanged value tells nobody";

    play.stop();
    EXPECT_EQ(changes, 11);  // back to 0
    delays.advance(1.0);
    EXPECT_EQ(delays.pending(), 0u);
}

TEST(AudioPlayLifetime, WorkLeftBehindByAGonePlayerDoesNothing) {
    test::TempDir dir;
    const std::string path = (dir.path() / "a.m4a").string();
    std::ofstream(path) << "audio";
    FakeAudioOutput output;
    ManualDelayScheduler delays;
    std::function<void()> finished;
    {
        AudioPlay play(output, delays);
        play.toggle(path);
        finished = output.opened.back()->finished;
        ASSERT_TRUE(finished);
        finished();
    }
    EXPECT_TRUE(output.opened.back()->destroyed);
    delays.advance(1.0);
    EXPECT_EQ(MainThread::drain(), 1);
    finished();  // a copy kept by an output that outlived the store
    EXPECT_EQ(MainThread::drain(), 1);
}

}  // namespace
}  // namespace tavik
