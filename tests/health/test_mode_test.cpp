#include "core/health/test_mode.h"
#include "core/platform/app_paths.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>

namespace tavik {

class TestModeTest : public ::testing::Test {
protected:
    void SetUp() override { MainThread::drain(); }
    test::TempHome home;
};

TEST_F(TestModeTest, SwitchesComeFromThePreferencesAndAreWrittenBack) {
    Preferences::standard().set("tavik.testOnly", true);
    TestMode mode;
    EXPECT_TRUE(mode.on());
    EXPECT_FALSE(mode.mute());
    mode.setMute(true);
    EXPECT_EQ(Preferences::standard().value("tavik.testOnly.mute"), nlohmann::json(true));
    mode.setOn(false);
    EXPECT_EQ(Preferences::standard().value("tavik.testOnly"), nlohmann::json(false));
    EXPECT_FALSE(TestMode().on());
    // Settings live in a folder only this user may enter.
    EXPECT_EQ(std::filesystem::status(AppPaths::configRoot()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
}

TEST_F(TestModeTest, BlocksOutboundActionsWhileOnOrMuted) {
    struct Case {
        bool on, mute, blocks;
    };
    for (auto c :
         {Case{false, false, false}, Case{true, false, true}, Case{false, true, true}, Case{true, true, true}}) {
        TestMode mode;
        mode.setOn(c.on);
        mode.setMute(c.mute);
        EXPECT_EQ(mode.blocks("vitals report"), c.blocks) << c.on << c.mute;
        EXPECT_EQ(mode.blocked(), c.blocks ? 1 : 0);
        EXPECT_EQ(mode.lastBlocked(), c.blocks ? std::optional<std::string>("vitals report") : std::nullopt);
    }
}

TEST_F(TestModeTest, MarkerAndObservers) {
    TestMode mode;
    int heard = 0;
    auto listening = mode.observe([&] { ++heard; });
    EXPECT_FALSE(mode.markerVisible());
    mode.setOn(true);
    EXPECT_TRUE(mode.markerVisible());
    EXPECT_EQ(mode.markerDetail(), "demo workspace");
    mode.setMute(true);
    EXPECT_EQ(mode.markerDetail(), "demo workspace · AI paused");
    Preferences::standard().set("tavik.testonly.markerHidden", true);
    EXPECT_FALSE(mode.markerVisible());
    mode.blocks("that message");
    MainThread::drain();
    EXPECT_EQ(heard, 3);
    // A change already queued for the main thread is not delivered once the
    // subscription has ended.
    mode.setOn(false);
    listening.cancel();
    MainThread::drain();
    EXPECT_EQ(heard, 3);
}

}  // namespace tavik
