#include "core/shell/room_warmup.h"
#include "core/shell/shell_model.h"
#include "launch_fixture.h"
#include "support/eventually.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using tavik::Boot;
using tavik::RoomWarmup;
using tavik::ShellModel;
using tavik::Subscription;
using tavik::test::advanceLaunch;
using tavik::test::LaunchFixture;

namespace {

// A launch with a shell and its warm-up, and a log of what the warm-up
// opened and closed.
struct WarmupRig {
    explicit WarmupRig(std::string section) : shell(std::move(section)) {
        watches.push_back(
            shell.settingsOpen.observe([this](bool open) { events.push_back(open ? "settings+" : "settings-"); }));
        watches.push_back(
            shell.paletteOpen.observe([this](bool open) { events.push_back(open ? "palette+" : "palette-"); }));
        RoomWarmup::Hooks hooks;
        hooks.refreshSettingsInfo = [this] { ++settingsRefreshes; };
        hooks.sealRowHeights = [this] { ++seals; };
        warmup = std::make_unique<RoomWarmup>(launch.boot(), shell, launch.scheduler, std::move(hooks));
    }
    ~WarmupRig() { ShellModel::roomWarmupActive = false; }

    tavik::test::TempHome home;
    LaunchFixture launch;
    ShellModel shell;
    std::unique_ptr<RoomWarmup> warmup;
    std::vector<std::string> events;
    std::vector<Subscription> watches;
    int settingsRefreshes = 0;
    int seals = 0;
};

using Visits = std::vector<std::string>;

}  // namespace

TEST(RoomWarmup, VisitsEveryOtherWorldThenAskAndPaletteAndReturns) {
    WarmupRig rig("inbox");
    Boot& boot = rig.launch.boot();
    // No fallback here: the warm-up alone completes all five phases.
    rig.warmup->warmTheApp();
    advanceLaunch(rig.launch.scheduler, 0.15);
    EXPECT_TRUE(rig.shell.settingsMounted.get());
    EXPECT_TRUE(ShellModel::roomWarmupActive);
    EXPECT_EQ(boot.done.get().size(), 4u) << "index, library, people and brain do not wait for the rooms";

    advanceLaunch(rig.launch.scheduler, 4.48);  // 4.63: the palette, the last step, is up
    EXPECT_TRUE(rig.shell.paletteOpen.get());
    advanceLaunch(rig.launch.scheduler, 0.06);  // 4.69: closed, in the gap after it
    EXPECT_TRUE(ShellModel::roomWarmupActive);
    advanceLaunch(rig.launch.scheduler, 0.01);  // 4.70: every step has run
    EXPECT_FALSE(ShellModel::roomWarmupActive);
    EXPECT_EQ(rig.seals, 1);
    advanceLaunch(rig.launch.scheduler, 0.34);
    EXPECT_FALSE(boot.ready.get());
    advanceLaunch(rig.launch.scheduler, 0.01);  // 5.05: the rooms phase
    EXPECT_TRUE(boot.ready.get());
    EXPECT_EQ(boot.done.get().size(), 5u);

    EXPECT_EQ(rig.shell.visits(), (Visits{"inbox", "analytics", "team", "pipeline", "automations", "calendar",
                                          "payments", "links", "ask", "inbox"}));
    EXPECT_EQ(rig.events, (Visits{"settings+", "settings-", "palette+", "palette-"}));
    EXPECT_EQ(rig.shell.osSection.get(), "inbox");
    EXPECT_FALSE(rig.shell.settingsOpen.get());
    EXPECT_FALSE(rig.shell.paletteOpen.get());
    EXPECT_EQ(rig.settingsRefreshes, 1);
    EXPECT_EQ(rig.seals, 1);
}

TEST(RoomWarmup, SavedSectionOutsideTheWorldsVisitsAllEight) {
    WarmupRig rig("ask");
    Boot& boot = rig.launch.boot();
    boot.begin();
    rig.warmup->warmTheApp();
    // Eight worlds make the visits 0.41 s longer: the fallback ends the launch
    // while the palette is still up, and the stop closes it.
    advanceLaunch(rig.launch.scheduler, 4.99);
    EXPECT_TRUE(rig.shell.paletteOpen.get());
    advanceLaunch(rig.launch.scheduler, 3);
    EXPECT_TRUE(boot.ready.get());
    EXPECT_EQ(rig.shell.visits(), (Visits{"ask", "analytics", "inbox", "team", "pipeline", "automations", "calendar",
                                          "payments", "links", "ask"}));
    EXPECT_FALSE(rig.shell.paletteOpen.get());
    EXPECT_EQ(rig.shell.osSection.get(), "ask");
    EXPECT_EQ(rig.seals, 0);
    EXPECT_EQ(boot.done.get().count("Building the rooms"), 0u);
}

TEST(RoomWarmup, ReadinessMidWayStopsTheVisits) {
    WarmupRig rig("inbox");
    Boot& boot = rig.launch.boot();
    boot.begin();
    advanceLaunch(rig.launch.scheduler, 3);  // the fallback comes 2 s into the warm-up
    rig.warmup->warmTheApp();
    advanceLaunch(rig.launch.scheduler, 1.99);
    EXPECT_FALSE(boot.ready.get());
    EXPECT_EQ(rig.shell.osSection.get(), "automations");
    EXPECT_TRUE(ShellModel::roomWarmupActive);

    advanceLaunch(rig.launch.scheduler, 10);
    EXPECT_TRUE(boot.ready.get());
    EXPECT_EQ(rig.shell.visits(), (Visits{"inbox", "analytics", "team", "pipeline", "automations", "inbox"}));
    EXPECT_FALSE(rig.shell.settingsOpen.get());
    EXPECT_FALSE(rig.shell.paletteOpen.get());
    EXPECT_FALSE(ShellModel::roomWarmupActive);
    EXPECT_FALSE(rig.warmup->running());
    EXPECT_EQ(rig.seals, 0);
}

TEST(RoomWarmup, LaunchAlreadyReadyRunsNoStep) {
    WarmupRig rig("team");
    Boot& boot = rig.launch.boot();
    rig.launch.completeAll(boot);
    rig.warmup->warmTheApp();
    advanceLaunch(rig.launch.scheduler, 10);
    EXPECT_EQ(rig.shell.visits(), Visits{"team"});
    EXPECT_TRUE(rig.events.empty());
    EXPECT_EQ(rig.settingsRefreshes, 0);
    EXPECT_FALSE(ShellModel::roomWarmupActive);
}

TEST(RoomWarmup, IndexReadsRunOffTheMainThreadBeforeTheirPhases) {
    tavik::test::TempHome home;
    LaunchFixture launch;
    ShellModel shell("inbox");
    std::atomic<int> reads{0};
    RoomWarmup::Hooks hooks;
    hooks.readIndexStats = [&] { ++reads; };
    hooks.readBrain = [&] { ++reads; };
    RoomWarmup warmup(launch.boot(), shell, launch.scheduler, std::move(hooks));
    warmup.warmTheApp();
    tavik::MainThread::drain();
    EXPECT_TRUE(tavik::test::eventually(
        [&] {
            tavik::MainThread::drain();
            return launch.boot().done.get().size() == 4;
        },
        std::chrono::seconds(10)));
    EXPECT_EQ(reads.load(), 2);
    ShellModel::roomWarmupActive = false;
}
