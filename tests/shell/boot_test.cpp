#include "core/health/health_log.h"
#include "launch_fixture.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using tavik::Boot;
using tavik::HealthLog;
using tavik::test::advanceLaunch;
using tavik::test::Environment;
using tavik::test::LaunchFixture;

namespace {

using Phase = Boot::Phase;

// What a ready callback saw when it ran.
struct ReadyRecord {
    int runs = 0;
    bool ready = false;
    bool onboarding = false;
};

void watchReady(Boot& boot, ReadyRecord& record) {
    boot.onReady([&boot, &record] {
        ++record.runs;
        record.ready = boot.ready.get();
        record.onboarding = boot.onboardingAtLaunch.get();
    });
}

std::vector<std::string> leadNotes() {
    std::vector<std::string> notes;
    for (const auto& entry : HealthLog::shared().entries()) {
        if (entry.subsystem == "leads") notes.push_back(entry.message);
    }
    return notes;
}

}  // namespace

TEST(BootPhases, FiveDistinctPhasesInAnyOrderFinishOnce) {
    const std::vector<std::vector<Phase>> orders = {
        {Phase::index, Phase::library, Phase::people, Phase::brain, Phase::worlds},
        {Phase::worlds, Phase::brain, Phase::brain, Phase::people, Phase::library, Phase::index},
        {Phase::people, Phase::worlds, Phase::index, Phase::library, Phase::library, Phase::brain},
    };
    for (const auto& order : orders) {
        LaunchFixture launch;
        launch.onboardingAnswer = true;
        Boot& boot = launch.boot();
        ReadyRecord early;
        watchReady(boot, early);
        boot.begin();
        for (std::size_t i = 0; i + 1 < order.size(); ++i) boot.complete(order[i]);
        EXPECT_FALSE(boot.ready.get()) << "four distinct phases are not enough";
        EXPECT_EQ(boot.done.get().size(), 4u);
        boot.complete(order.back());
        EXPECT_TRUE(boot.ready.get());
        EXPECT_EQ(early.runs, 1);
        EXPECT_TRUE(early.ready && early.onboarding) << "callbacks run after the decision";
        EXPECT_EQ(launch.onboardingShown, 1);

        // Nothing after the launch is ready counts again: not a phase, not the fallback.
        boot.complete(Phase::index);
        advanceLaunch(launch.scheduler, 6);
        EXPECT_EQ(early.runs, 1);
        EXPECT_EQ(launch.onboardingDecisions, 1);
        EXPECT_EQ(launch.onboardingShown, 1);

        ReadyRecord late;
        watchReady(boot, late);
        EXPECT_EQ(late.runs, 1) << "a callback given once ready runs at once";
    }
}

TEST(BootPhases, FourPhasesFinishAtTheFallback) {
    LaunchFixture launch;
    launch.restoreAnswer = true;
    Boot& boot = launch.boot();
    ReadyRecord record;
    watchReady(boot, record);
    boot.begin();
    for (auto phase : {Phase::index, Phase::library, Phase::people, Phase::brain}) boot.complete(phase);
    advanceLaunch(launch.scheduler, 4.99);
    EXPECT_FALSE(boot.ready.get());
    EXPECT_EQ(launch.onboardingDecisions, 0);
    advanceLaunch(launch.scheduler, 0.01);
    EXPECT_TRUE(boot.ready.get());
    EXPECT_EQ(record.runs, 1);
    EXPECT_FALSE(boot.onboardingAtLaunch.get());
    EXPECT_EQ(launch.onboardingShown, 0);
    EXPECT_EQ(launch.restoresRun, 1);

    // The last phase arriving afterwards changes nothing.
    boot.complete(Phase::worlds);
    EXPECT_EQ(boot.done.get().size(), 4u);
    EXPECT_EQ(record.runs, 1);
    EXPECT_EQ(launch.onboardingDecisions, 1);
}

// The backstop lifts the veil d = slow-motion x 1.6 s after the launch is ready.
TEST(BootBackstop, DelayFollowsTheSlowMotionSetting) {
    const struct {
        Environment environment;
        double delay;
    } cases[] = {
        {{}, 1.6},
        {{{"TAVIK_DREAM_SLOW", "3"}}, 4.8},
        {{{"TAVIK_DREAM_SLOW", "100"}}, 64},
        {{{"TAVIK_DREAM_SLOW", " 2"}}, 1.6},
        {{{"TAVIK_DREAM_HOLD", "true"}}, 1.6},
        {{{"TAVIK_DREAM_HOLD", "01"}}, 1.6},
    };
    for (const auto& c : cases) {
        LaunchFixture launch(c.environment);
        Boot& boot = launch.boot();
        launch.completeAll(boot);
        advanceLaunch(launch.scheduler, c.delay - 0.01);
        EXPECT_TRUE(boot.veilVisible.get()) << c.delay;
        advanceLaunch(launch.scheduler, 0.01);
        EXPECT_FALSE(boot.veilVisible.get()) << c.delay;
    }
}

TEST(BootBackstop, HoldKeepsTheVeil) {
    LaunchFixture launch(Environment{{"TAVIK_DREAM_HOLD", "1"}});
    Boot& boot = launch.boot();
    boot.begin();
    advanceLaunch(launch.scheduler, 30);
    EXPECT_TRUE(boot.ready.get());
    EXPECT_TRUE(boot.veilVisible.get());
    EXPECT_EQ(launch.scheduler.pending(), 0u) << "the backstop gave up instead of polling";
}

TEST(BootBackstop, WaitsForActivationBeforeItsDelay) {
    LaunchFixture launch(Environment{}, /*active=*/false);
    Boot& boot = launch.boot();
    launch.completeAll(boot);
    advanceLaunch(launch.scheduler, 10);
    EXPECT_TRUE(boot.veilVisible.get());

    launch.activity.setActive(true);
    advanceLaunch(launch.scheduler, 1.0);
    // Losing the focus during the delay sends the backstop back to waiting.
    launch.activity.setActive(false);
    advanceLaunch(launch.scheduler, 5);
    EXPECT_TRUE(boot.veilVisible.get());

    launch.activity.setActive(true);
    advanceLaunch(launch.scheduler, 1.59);
    EXPECT_TRUE(boot.veilVisible.get());
    advanceLaunch(launch.scheduler, 0.01);
    EXPECT_FALSE(boot.veilVisible.get());
}

TEST(BootBackstop, LeavesTheVeilToAProtectedReveal) {
    LaunchFixture launch;
    Boot& boot = launch.boot();
    launch.completeAll(boot);
    boot.protectWorkspaceReveal(22);
    advanceLaunch(launch.scheduler, 1.0);
    boot.protectWorkspaceReveal(3);  // a later stage shortens the promise: until 4.0
    EXPECT_DOUBLE_EQ(*boot.workspaceRevealDeadline.get(), launch.scheduler.now() + 3);
    // The backstop looks at 1.6 and 3.2 (deadline ahead), then at 4.8.
    advanceLaunch(launch.scheduler, 3.79);
    EXPECT_TRUE(boot.veilVisible.get());
    advanceLaunch(launch.scheduler, 0.01);
    EXPECT_FALSE(boot.veilVisible.get());
    EXPECT_FALSE(boot.workspaceRevealDeadline.get().has_value());

    // A reveal that lifts the veil itself before its deadline ends the matter.
    LaunchFixture second;
    Boot& other = second.boot();
    second.completeAll(other);
    other.protectWorkspaceReveal(10);
    advanceLaunch(second.scheduler, 2);
    other.liftVeil();
    EXPECT_FALSE(other.veilVisible.get());
    EXPECT_FALSE(other.workspaceRevealDeadline.get().has_value());
    advanceLaunch(second.scheduler, 10);
    EXPECT_EQ(second.scheduler.pending(), 0u);
}

TEST(BootRepairs, RestoreThenLeadRepairAndItsNote) {
    const struct {
        bool restoreNeeded;
        int rebuilt;
        std::vector<std::string> notes;
    } cases[] = {
        {true, 0, {}},
        {false, 1, {"1 lead were rebuilt as new and had their stage given back"}},
        {true, 3, {"3 leads were rebuilt as new and had their stage given back"}},
    };
    for (const auto& c : cases) {
        HealthLog::shared().resetForTesting();
        LaunchFixture launch;
        launch.restoreAnswer = c.restoreNeeded;
        Boot& boot = launch.boot();
        int restoresSeenByRepair = -1;
        boot.setLeadRepair([&] {
            restoresSeenByRepair = launch.restoresRun;
            return c.rebuilt;
        });
        launch.completeAll(boot);
        EXPECT_EQ(launch.restoresRun, c.restoreNeeded ? 1 : 0);
        EXPECT_EQ(restoresSeenByRepair, launch.restoresRun) << "the lead repair follows the restore";
        EXPECT_EQ(leadNotes(), c.notes);
        EXPECT_TRUE(HealthLog::shared().degraded().empty());
    }
    HealthLog::shared().resetForTesting();
}

TEST(BootRepairs, RunOffTheMainThreadByDefault) {
    HealthLog::shared().resetForTesting();
    LaunchFixture launch;
    std::atomic<bool> restored{false};
    std::thread::id repairThread;
    {
        Boot::Options options;
        options.onboardingNeeded = [] { return false; };
        options.showOnboarding = [] {};
        options.restoreNeeded = [] { return true; };
        options.restoreRun = [&] { restored = true; };
        Boot boot(launch.scheduler, launch.tuning, launch.activity, std::move(options));
        boot.setLeadRepair([&] {
            repairThread = std::this_thread::get_id();
            return 2;
        });
        launch.completeAll(boot);
        EXPECT_TRUE(tavik::test::eventually([] { return !leadNotes().empty(); }, std::chrono::seconds(10)));
    }
    EXPECT_TRUE(restored);
    EXPECT_NE(repairThread, std::this_thread::get_id());
    EXPECT_EQ(leadNotes(), std::vector<std::string>{"2 leads were rebuilt as new and had their stage given back"});
    HealthLog::shared().resetForTesting();
}

TEST(BootRepairs, NoHookNotesNothing) {
    HealthLog::shared().resetForTesting();
    LaunchFixture launch;
    launch.completeAll(launch.boot());
    EXPECT_TRUE(leadNotes().empty());
}
