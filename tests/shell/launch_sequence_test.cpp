#include "core/shell/launch_sequence.h"

#include "core/health/health_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>

using tavik::HealthLog;
using tavik::LaunchSequence;

namespace {

// The start-up order the program relies on: later steps use what earlier
// ones started.
const std::vector<std::string> kExpectedLaunchOrder = {
    "testHostCheck",
    "widgetPublishing",
    "pictureBackfill",
    "callRecorder",
    "timelineRepair",
    "scrollWatch",
    "noticeChecks",
    "lightAppearance",
    "fontsAndMainMenu",
    "boardDocuments",
    "healthLogCallback",
    "knowledgeIndex",
    "storeWatchCrashReports",
    "firstReindex",
    "launchPhasesAndWarmUp",
    "storeSaveCallbacks",
    "databaseOpen",
    "tagSeeding",
    "notificationCentreDelegate",
    "databaseChangeObserver",
    "brainRefresh",
    "interfaceSounds",
    "focusRelease",
    "flowCanvasHooks",
    "appearanceSubscription",
    "mainWindow",
    "knowledgeExportCallback",
    "windowOnScreen",
    "keyMonitor",
    "launchReadyAction",
    "floatingAssistant",
    "lookAndFeel",
    "memoryValveAndLaunchCounter",
    "vitalsReports",
    "productAnalytics",
    "supportContext",
    "automaticSync",
    "backfills",
    "instagramPullLoop",
    "backgroundClock",
    "postsLoad",
    "renderPathLog",
};

LaunchSequence::Environment launchEnvironment(std::map<std::string, std::string> values) {
    return [values](const std::string& name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    };
}

}  // namespace

TEST(LaunchSequence, RunsEveryStepInOrderAndListsTheOnesWithoutAction) {
    LaunchSequence launch;
    std::vector<std::string> acted;
    // Attached out of order on purpose: the list, not the wiring, decides.
    for (const char* step : {"postsLoad", "databaseOpen", "boardDocuments", "widgetPublishing"}) {
        launch.on(step, [&acted, step] { acted.emplace_back(step); });
    }
    ASSERT_TRUE(launch.run(launchEnvironment({})));

    EXPECT_EQ(launch.ran(), kExpectedLaunchOrder);
    EXPECT_EQ(acted, (std::vector<std::string>{"widgetPublishing", "boardDocuments", "databaseOpen", "postsLoad"}));
    auto unbuilt = launch.unbuilt();
    EXPECT_EQ(unbuilt.size(), kExpectedLaunchOrder.size() - 1 - 4);
    EXPECT_EQ(unbuilt.front(), "pictureBackfill");
    EXPECT_EQ(std::count(unbuilt.begin(), unbuilt.end(), "databaseOpen"), 0);
    EXPECT_EQ(std::count(unbuilt.begin(), unbuilt.end(), "testHostCheck"), 0);
}

TEST(LaunchSequence, ATestHostStopsTheRunAtStepZero) {
    LaunchSequence launch;
    bool started = false;
    launch.on("widgetPublishing", [&] { started = true; });
    // Present counts, whatever the value.
    EXPECT_FALSE(launch.run(launchEnvironment({{"XCTestConfigurationFilePath", ""}})));
    EXPECT_EQ(launch.ran(), std::vector<std::string>{"testHostCheck"});
    EXPECT_FALSE(started);
}

TEST(LaunchSequence, AFailingStepIsNotedAndTheLaunchGoesOn) {
    HealthLog::shared().resetForTesting();
    LaunchSequence launch;
    bool later = false;
    launch.on("knowledgeIndex", [] { throw std::runtime_error("index file is locked"); });
    launch.on("postsLoad", [&] { later = true; });
    ASSERT_TRUE(launch.run(launchEnvironment({})));
    EXPECT_TRUE(later);
    ASSERT_EQ(launch.failures().size(), 1u);
    EXPECT_EQ(launch.failures()[0].first, "knowledgeIndex");
    auto entries = HealthLog::shared().entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().subsystem, "launch");
    EXPECT_NE(entries.back().message.find("index file is locked"), std::string::npos);
    EXPECT_TRUE(HealthLog::shared().degraded().empty());

    EXPECT_THROW(launch.on("noSuchStep", [] {}), std::invalid_argument);
    EXPECT_THROW(launch.on("testHostCheck", [] {}), std::invalid_argument);
}
