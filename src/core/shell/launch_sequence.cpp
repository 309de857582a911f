#include "core/shell/launch_sequence.h"

#include "core/health/health_log.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>

namespace tavik {

const std::vector<std::string_view>& LaunchSequence::steps() {
    static const std::vector<std::string_view> kLaunchSteps = {
        kTestHostStep,
        "widgetPublishing",             // 1: widget snapshot publishing
        "pictureBackfill",              // 2: picture store backfill after 45 s, once per process
        "callRecorder",                 // 3: transcription maintenance and the recorder's menu-bar item
        "timelineRepair",               // 4: one-time timeline repair after 20 s
        "scrollWatch",                  // 5: scroll and pointer activity watch
        "noticeChecks",                 // 6: signed notices now and on every activation
        "lightAppearance",              // 7
        "fontsAndMainMenu",             // 8
        "boardDocuments",               // 9: load, repair thumbnails, launch snapshot of the store files
        "healthLogCallback",            // 10: degraded areas into the shell
        "knowledgeIndex",               // 11: open the index, load its vectors
        "storeWatchCrashReports",       // 12: store watch, crash reports, updater
        "firstReindex",                 // 13: reindex 0.1 s later
        "launchPhasesAndWarmUp",        // 14
        "storeSaveCallbacks",           // 15: document stores' saves schedule a reindex
        "databaseOpen",                 // 16: write gate, fault and commit callbacks, open
        "tagSeeding",                   // 17
        "notificationCentreDelegate",   // 18
        "databaseChangeObserver",       // 19: database changes ask for a brain refresh
        "brainRefresh",                 // 20: the launch's own brain refresh
        "interfaceSounds",              // 21
        "focusRelease",                 // 22
        "flowCanvasHooks",              // 23
        "appearanceSubscription",       // 24
        "mainWindow",                   // 25: window, room host, shell wiring, overlay, frame
        "knowledgeExportCallback",      // 26: knowledge export and the Ask room's board store
        "windowOnScreen",               // 27
        "keyMonitor",                   // 28
        "launchReadyAction",            // 29
        "floatingAssistant",            // 30
        "lookAndFeel",                  // 31: persisted sound and haptics, settings information
        "memoryValveAndLaunchCounter",  // 32
        "vitalsReports",                // 33
        "productAnalytics",             // 34
        "supportContext",               // 35
        "automaticSync",                // 36
        "backfills",                    // 37: one-time backfills and reclaim passes
        "instagramPullLoop",            // 38
        "backgroundClock",              // 39
        "postsLoad",                    // 40: the account's posts after 6 s
        "renderPathLog",                // 41: the console line naming the drawing path
    };
    return kLaunchSteps;
}

void LaunchSequence::on(std::string_view step, std::function<void()> action) {
    const auto& names = steps();
    auto it = std::find(names.begin() + 1, names.end(), step);
    if (it == names.end()) throw std::invalid_argument("no launch step named " + std::string(step));
    actions_[static_cast<size_t>(it - names.begin())] = std::move(action);
}

std::vector<std::string> LaunchSequence::unbuilt() const {
    std::vector<std::string> out;
    for (size_t i = 1; i < steps().size(); ++i) {
        if (!actions_[i]) out.emplace_back(steps()[i]);
    }
    return out;
}

bool LaunchSequence::run(const Environment& environment) {
    ran_.clear();
    failures_.clear();
    const auto& names = steps();
    ran_.emplace_back(names[0]);
    auto testHost =
        environment ? environment(kTestHostVariable)
                    : (std::getenv(kTestHostVariable) ? std::optional<std::string>("") : std::optional<std::string>());
    if (testHost) return false;

    for (size_t i = 1; i < names.size(); ++i) {
        ran_.emplace_back(names[i]);
        if (!actions_[i]) continue;
        std::optional<std::string> failure;
        try {
            actions_[i]();
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown failure";
        }
        if (!failure) continue;
        failures_.emplace_back(names[i], *failure);
        HealthLog::shared().note("launch", "Start-up step " + std::string(names[i]) + " failed: " + *failure, false);
    }
    return true;
}

}  // namespace tavik
