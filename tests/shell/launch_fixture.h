#pragma once
// A launch on virtual time: a manual scheduler, tuning from a given
// environment, the program's activity flag, and a Boot whose repairs run
// inline and are counted. Moving time also runs what was posted to the main
// thread, the way the event loop would between timers.
#include "core/shell/app_activity.h"
#include "core/shell/boot.h"
#include "core/shell/launch_tuning.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tavik::test {

using Environment = std::map<std::string, std::string>;

inline LaunchTuning tuningFrom(Environment environment) {
    return LaunchTuning([environment = std::move(environment)](const std::string& name) -> std::optional<std::string> {
        auto found = environment.find(name);
        if (found == environment.end()) return std::nullopt;
        return found->second;
    });
}

// Advances in 10 ms steps, draining posted main-thread work around each.
inline void advanceLaunch(ManualDelayScheduler& scheduler, double seconds) {
    const int steps = static_cast<int>(std::lround(seconds * 100));
    MainThread::drain();
    for (int i = 0; i < steps; ++i) {
        scheduler.advance(0.01);
        MainThread::drain();
    }
}

struct LaunchFixture {
    explicit LaunchFixture(Environment environment = {}, bool active = true)
        : tuning(tuningFrom(std::move(environment))), activity(active) {
        MainThread::drain();
    }

    // Made on first use so a test can set the seams first.
    Boot& boot() {
        if (!boot_) {
            Boot::Options options;
            options.onboardingNeeded = [this] {
                ++onboardingDecisions;
                return onboardingAnswer;
            };
            options.showOnboarding = [this] { ++onboardingShown; };
            options.restoreNeeded = [this] { return restoreAnswer; };
            options.restoreRun = [this] { ++restoresRun; };
            options.background = [](std::function<void()> work) { work(); };
            boot_ = std::make_unique<Boot>(scheduler, tuning, activity, std::move(options));
        }
        return *boot_;
    }

    void completeAll(Boot& b) {
        for (auto phase :
             {Boot::Phase::index, Boot::Phase::library, Boot::Phase::people, Boot::Phase::brain, Boot::Phase::worlds}) {
            b.complete(phase);
        }
    }

    ManualDelayScheduler scheduler;
    LaunchTuning tuning;
    AppActivity activity;
    bool onboardingAnswer = false;
    bool restoreAnswer = false;
    int onboardingDecisions = 0;
    int onboardingShown = 0;
    int restoresRun = 0;

private:
    std::unique_ptr<Boot> boot_;
};

}  // namespace tavik::test
