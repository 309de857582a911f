#include "ui/shell/qt_sound_output.h"
#include "core/shell/sound_file.h"
#include "core/shell/sound_kit.h"
#include "core/util/main_thread.h"

#include "support/temp_home.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace tavik {
namespace {

namespace fs = std::filesystem;

TEST(QtSoundOutputTest, OpensWhatLibsndfileReadsOnAnyThreadAndRefusesTheRest) {
    test::TempDir dir;
    const auto tone = dir.path() / "tone.caf";
    SoundFile::writeCaf(tone, std::vector<float>(441, 0.25f), 44100);
    std::ofstream(dir.path() / "junk.wav") << "this is not audio at all";

    QtSoundOutput output;
    std::unique_ptr<SoundPlayer> player;
    // Opened off the main thread, as the start-up preparation does.
    std::thread([&] { player = output.open(tone, 0.5f); }).join();
    ASSERT_TRUE(player);
    MainThread::drain();
    // Sounding needs an audio device; without one a play does nothing.
    player->restart();
    player->restart();
    EXPECT_THROW(output.open(dir.path() / "junk.wav", 1.0f), std::exception);
    EXPECT_THROW(output.open(dir.path() / "missing.caf", 1.0f), std::exception);

    // A player dropped off the main thread before its sink was made.
    std::thread([&] { output.open(tone, 1.0f).reset(); }).join();
    MainThread::drain();
    player.reset();

    EXPECT_EQ(QtSoundOutput::shippedSoundsFolder(),
              fs::path(QCoreApplication::applicationDirPath().toStdString()) / "sounds");
}

TEST(QtSoundOutputTest, TheKitBuildsEverySoundThroughIt) {
    test::TempDir dir;
    SoundKit kit(std::make_shared<QtSoundOutput>(), std::nullopt, dir.path());
    testing::internal::CaptureStderr();
    kit.prepare();
    MainThread::drain();
    kit.playSelected();
    kit.playResolve();
    kit.playUnmake();
    const auto log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("SoundKit failed"), std::string::npos) << log;
}

}  // namespace
}  // namespace tavik
