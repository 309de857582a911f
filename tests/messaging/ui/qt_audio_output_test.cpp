#include "ui/messaging/qt_audio_output.h"
#include "core/messaging/audio_play.h"
#include "ui/design/qt_delay_scheduler.h"

#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace tavik {
namespace {

// A mono 16-bit PCM WAV file of a 440 Hz tone.
void writeToneWav(const std::filesystem::path& path, double seconds, int sampleRate = 8000) {
    const auto samples = static_cast<std::uint32_t>(seconds * sampleRate);
    const std::uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<std::uint32_t>(sampleRate));
    u32(static_cast<std::uint32_t>(sampleRate) * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * M_PI * 440 * i / sampleRate))));
}

TEST(QtAudioOutput, OpensAVoiceNoteWithItsLengthAndRefusesWhatIsNotAudio) {
    test::TempDir dir;
    const auto tone = dir.path() / "tone.wav";
    writeToneWav(tone, 0.5);
    const auto junk = dir.path() / "junk.wav";
    std::ofstream(junk) << "this is not audio at all";

    QtAudioOutput output;
    auto player = output.open(tone.string());
    ASSERT_TRUE(player);
    EXPECT_NEAR(player->duration(), 0.5, 0.05);
    EXPECT_EQ(player->currentTime(), 0.0);
    EXPECT_FALSE(output.open(junk.string()));
    EXPECT_FALSE(output.open((dir.path() / "missing.wav").string()));

    // Sounding needs an audio device; a machine without one only skips this part.
    player->setRate(1.5);
    if (player->play()) {
        player->pause();
        player->stop();
    } else {
        GTEST_LOG_(INFO) << "no audio device: the file was opened but not played";
    }
}

TEST(QtAudioOutput, DrivesTheVoiceNotePlayer) {
    test::TempDir dir;
    const auto tone = dir.path() / "tone.wav";
    writeToneWav(tone, 0.5);
    QtAudioOutput output;
    QtDelayScheduler delays;
    AudioPlay play(output, delays);
    play.toggle(tone.string());
    if (play.playing().get().empty()) {
        GTEST_LOG_(INFO) << "no audio device: the voice note stayed idle";
        EXPECT_FALSE(play.hasPlayer());
        return;
    }
    EXPECT_EQ(play.loaded().get(), tone.string());
    EXPECT_NEAR(play.duration().get(), 0.5, 0.05);
    play.toggle(tone.string());
    EXPECT_EQ(play.playing().get(), "");
    play.stop();
    EXPECT_EQ(play.loaded().get(), "");
}

}  // namespace
}  // namespace tavik
