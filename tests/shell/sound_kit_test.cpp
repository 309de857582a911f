#include "core/shell/sound_kit.h"
#include "core/shell/sound_output_fake.h"
#include "core/shell/sound_synth.h"
#include "core/shell/sound_variant.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavik {
namespace {

namespace fs = std::filesystem;

struct WrittenSound {
    SF_INFO info{};
    std::vector<float> samples;
};

WrittenSound readWrittenSound(const fs::path& path) {
    WrittenSound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (!file) return sound;
    sound.samples.resize(static_cast<size_t>(sound.info.frames));
    sound.samples.resize(static_cast<size_t>(sf_readf_float(file, sound.samples.data(), sound.info.frames)));
    sf_close(file);
    return sound;
}

std::vector<std::string> soundFileNames() {
    return {"connect-drone-a.caf", "connect-drone-b.caf", "connect-drone-c.caf", "resolve-drone.caf", "unmake.caf"};
}

// Samples a separate implementation of the same synthesis computed (spot
// checks through attack, swell and tail), so a slip in an envelope, a layer
// or the filter shows here even when counts and peaks still hold.
struct ExpectedSound {
    std::string file;
    size_t count;
    float peak;
    std::vector<std::pair<size_t, float>> spots;
};

const std::vector<ExpectedSound>& expectedSounds() {
    static const std::vector<ExpectedSound> kExpectedSounds = {
        {"connect-drone-a.caf",
         24255,
         0.063f,
         {{441, 0.000303506007f}, {4410, -0.00737106707f}, {12127, 0.0276400056f}, {24254, 0.00619788561f}}},
        {"connect-drone-b.caf",
         14994,
         0.063f,
         {{441, -0.00524275424f}, {4410, 0.0062257289f}, {7497, 0.00810711365f}, {14993, -0.00509856129f}}},
        {"connect-drone-c.caf",
         22050,
         0.06f,
         {{441, -0.000763436314f}, {4410, -0.0122451298f}, {11025, -0.00132533023f}, {22049, -0.00545086991f}}},
        {"resolve-drone.caf",
         37485,
         0.05f,
         {{441, -0.000351349008f}, {4410, -0.0191875175f}, {18742, -0.00380731514f}, {37484, -0.00506429793f}}},
        {"unmake.caf",
         13230,
         0.038f,
         {{441, 0.00204916927f}, {4410, -0.000308598974f}, {6615, -0.00374334608f}, {13229, -0.00132350472f}}},
    };
    return kExpectedSounds;
}

class SoundKitTest : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path sounds = dir.path() / "sounds";
    fs::path shipped = dir.path() / "shipped";
    std::shared_ptr<FakeSoundOutput> output = std::make_shared<FakeSoundOutput>();

    void ship(const std::string& name) {
        fs::create_directories(shipped);
        std::ofstream(shipped / (name + ".wav")) << "RIFF";
    }
};

TEST_F(SoundKitTest, WritesEachSynthesisedSoundAsAMonoFloatFileWithItsLengthPeakAndSilentStart) {
    SoundKit kit(output, std::nullopt, sounds);
    kit.prepare();
    for (const auto& expected : expectedSounds()) {
        SCOPED_TRACE(expected.file);
        const auto written = readWrittenSound(sounds / expected.file);
        EXPECT_EQ(written.info.format, SF_FORMAT_CAF | SF_FORMAT_FLOAT);
        EXPECT_EQ(written.info.channels, 1);
        EXPECT_EQ(written.info.samplerate, 44100);
        ASSERT_EQ(written.samples.size(), expected.count);
        EXPECT_EQ(written.samples.front(), 0.0f);
        float largest = 0;
        for (float s : written.samples) largest = std::max(largest, std::fabs(s));
        EXPECT_FLOAT_EQ(largest, expected.peak);
        for (const auto& [index, value] : expected.spots) EXPECT_FLOAT_EQ(written.samples[index], value) << index;
    }
    // The file holds exactly what was computed.
    EXPECT_EQ(readWrittenSound(sounds / "connect-drone-b.caf").samples, SoundSynth::render(SoundVariant::b));
    // Every synthesised sound is opened at full volume; nothing for "fail".
    ASSERT_EQ(output->opened().size(), 5u);
    for (const auto& opened : output->opened()) EXPECT_EQ(opened.volume, 1.0f) << opened.file;
}

TEST_F(SoundKitTest, PrepareBuildsOnceARunAndAPlayBeforeItBuildsFirst) {
    SoundKit kit(output, std::nullopt, sounds);
    kit.play(SoundVariant::b);
    EXPECT_EQ(output->opened().size(), 5u);
    EXPECT_EQ(output->restartsOf("connect-drone-b.caf"), 1);
    EXPECT_EQ(output->restartsOf("connect-drone-a.caf"), 0);

    for (const auto& name : soundFileNames()) ASSERT_TRUE(fs::remove(sounds / name)) << name;
    kit.prepare();
    kit.play(SoundVariant::b);
    for (const auto& name : soundFileNames()) EXPECT_FALSE(fs::exists(sounds / name)) << name;
    EXPECT_EQ(output->opened().size(), 5u);
    // A replay rewinds the one player rather than opening another.
    EXPECT_EQ(output->restartsOf("connect-drone-b.caf"), 2);

    kit.select(SoundVariant::c);
    kit.playSelected();
    kit.playResolve();
    kit.playUnmake();
    kit.playFail();  // nothing ships a fail sound here
    EXPECT_EQ(output->restartsOf("connect-drone-c.caf"), 1);
    EXPECT_EQ(output->restartsOf("resolve-drone.caf"), 1);
    EXPECT_EQ(output->restartsOf("unmake.caf"), 1);
    EXPECT_EQ(output->opened().size(), 5u);
}

TEST_F(SoundKitTest, ShippedSoundsReplaceConnectAndResolveAndAloneProvideFail) {
    struct Case {
        std::vector<std::string> shippedNames;
        double attackA, attackB, attackC, resolveLead;
    };
    const std::vector<Case> cases = {
        {{}, 0.08, 0.05, 0.07, 0.11},
        {{"connect"}, 0.24, 0.24, 0.24, 0.11},
        {{"resolve", "fail"}, 0.08, 0.05, 0.07, 0.15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shippedNames.empty() ? std::string("none") : c.shippedNames.front());
        fs::remove_all(shipped);
        for (const auto& name : c.shippedNames) ship(name);
        auto out = std::make_shared<FakeSoundOutput>();
        SoundKit kit(out, shipped, sounds);
        kit.prepare();
        const double leads[] = {c.attackA, c.attackB, c.attackC};
        for (auto variant : kAllSoundVariants) {
            kit.select(variant);
            EXPECT_DOUBLE_EQ(kit.attackLead(), leads[static_cast<size_t>(variant)]) << rawValue(variant);
            kit.play(variant);
        }
        EXPECT_DOUBLE_EQ(kit.resolveAttackLead(), c.resolveLead);
        kit.playResolve();
        kit.playFail();

        const bool connectShips = c.attackA == 0.24;
        const bool resolveShips = c.resolveLead == 0.15;
        for (const auto& opened : out->opened()) {
            const auto name = opened.file.filename().string();
            if (name == "connect.wav") EXPECT_EQ(opened.volume, 0.4f);
            if (name == "resolve.wav") EXPECT_EQ(opened.volume, 1.0f);
            if (name == "fail.wav") EXPECT_EQ(opened.volume, 0.55f);
        }
        // All three variants sound the shipped file when there is one.
        EXPECT_EQ(out->restartsOf("connect-drone-a.caf"), connectShips ? 0 : 1);
        EXPECT_EQ(out->restartsOf("connect.wav"), connectShips ? 1 : -1);
        EXPECT_EQ(out->restartsOf("resolve-drone.caf"), resolveShips ? 0 : 1);
        EXPECT_EQ(out->restartsOf("fail.wav"), resolveShips ? 1 : -1);
    }
}

TEST_F(SoundKitTest, ASoundThatFailsIsLoggedAndStaysSilentForTheRun) {
    // A file where the sounds folder should be: every write fails.
    std::ofstream(dir.path() / "blocked") << "not a folder";
    SoundKit blocked(output, std::nullopt, dir.path() / "blocked");
    testing::internal::CaptureStderr();
    blocked.prepare();
    blocked.prepare();
    blocked.play(SoundVariant::a);
    blocked.playResolve();
    blocked.playUnmake();
    const auto log = testing::internal::GetCapturedStderr();
    for (const char* line :
         {"tavik.native: SoundKit failed to build variant a: ", "tavik.native: SoundKit failed to build variant b: ",
          "tavik.native: SoundKit failed to build variant c: ",
          "tavik.native: SoundKit failed to build resolve drone: ",
          "tavik.native: SoundKit failed to build unmake: "}) {
        const auto at = log.find(line);
        EXPECT_NE(at, std::string::npos) << line;
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged twice: " << line;
    }
    EXPECT_TRUE(output->opened().empty());

    // A player that cannot open loses only its own sound, and a shipped
    // connect sound does not stand in for a variant that failed.
    ship("connect");
    auto refusing = std::make_shared<FakeSoundOutput>();
    refusing->refuse = {"connect-drone-b.caf"};
    SoundKit kit(refusing, shipped, sounds);
    testing::internal::CaptureStderr();
    kit.prepare();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "tavik.native: SoundKit failed to build variant b: cannot play connect-drone-b.caf"),
              std::string::npos);
    kit.play(SoundVariant::b);
    EXPECT_EQ(refusing->restartsOf("connect.wav"), 0);
    kit.play(SoundVariant::c);
    EXPECT_EQ(refusing->restartsOf("connect.wav"), 1);
}

// An output that holds the opening of one file until the test lets it go,
// so a play can arrive while preparation is half done.
class GatedSoundOutput final : public SoundOutput {
public:
    explicit GatedSoundOutput(std::shared_ptr<FakeSoundOutput> inner, std::string gatedName)
        : inner_(std::move(inner)), gatedName_(std::move(gatedName)) {}

    std::unique_ptr<SoundPlayer> open(const fs::path& file, float volume) override {
        if (file.filename() == gatedName_) {
            std::unique_lock lock(mutex_);
            waiting_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        return inner_->open(file, volume);
    }
    void awaitGate() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::shared_ptr<FakeSoundOutput> inner_;
    std::string gatedName_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool waiting_ = false;
    bool released_ = false;
};

TEST_F(SoundKitTest, APlayDuringPreparationPlaysWhatIsReadyWithoutWaiting) {
    auto gated = std::make_shared<GatedSoundOutput>(output, "resolve-drone.caf");
    SoundKit kit(gated, std::nullopt, sounds);
    std::thread preparing([&] { kit.prepare(); });
    gated->awaitGate();
    kit.play(SoundVariant::a);  // ready: plays
    kit.playResolve();          // still being opened: nothing, at once
    kit.playUnmake();           // not built yet: nothing
    EXPECT_EQ(output->restartsOf("connect-drone-a.caf"), 1);
    EXPECT_EQ(output->restartsOf("unmake.caf"), -1);
    gated->release();
    preparing.join();
    kit.playResolve();
    EXPECT_EQ(output->restartsOf("resolve-drone.caf"), 1);
}

TEST(SoundVariantTest, ReadsItsOneLetterTextAndTakesAnythingElseAsA) {
    const std::vector<std::pair<std::string, SoundVariant>> cases = {
        {"a", SoundVariant::a}, {"b", SoundVariant::b}, {"c", SoundVariant::c}, {"", SoundVariant::a},
        {"B", SoundVariant::a}, {"d", SoundVariant::a}, {"bb", SoundVariant::a}};
    for (const auto& [text, variant] : cases) EXPECT_EQ(soundVariantFromText(text), variant) << text;
    for (auto variant : kAllSoundVariants) EXPECT_EQ(soundVariantFromText(rawValue(variant)), variant);
}

TEST(SharedSoundKitTest, TheRunsKitUsesTheInstalledOutputAndTheProgramsSoundsFolder) {
    test::TempHome home;
    auto output = std::make_shared<FakeSoundOutput>();
    ASSERT_TRUE(SoundKit::install(output, std::nullopt));
    auto& kit = SoundKit::shared();
    EXPECT_EQ(&kit, &SoundKit::shared());
    EXPECT_FALSE(SoundKit::install(std::make_shared<FakeSoundOutput>(), std::nullopt));
    EXPECT_EQ(kit.selected(), SoundVariant::a);
    kit.prepare();
    EXPECT_EQ(kit.soundsDir(), home.path() / "data" / "sounds");
    for (const auto& name : soundFileNames()) EXPECT_TRUE(fs::exists(home.path() / "data" / "sounds" / name)) << name;
    EXPECT_EQ(output->opened().size(), 5u);
}

}  // namespace
}  // namespace tavik
