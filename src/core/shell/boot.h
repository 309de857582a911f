#pragma once
// The launch-phase store. While the program launches a veil covers the
// window and the warm-up prepares the rooms behind it, reporting five phases
// here. The launch is ready when all five are done or 5 s after `begin`,
// whichever comes first; at that moment the store decides whether onboarding
// follows, starts the one-time workspace repairs, opens the onboarding window
// when needed and runs the ready callbacks. The veil lifts through its own
// exit, the inbox's startup reveal or, failing both, the backstop here.
//
// Main thread only. Delays and the media clock come from the injected
// scheduler; blocking repairs run on a worker of the store's own.
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"
#include "core/util/serial_queue.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class AppActivity;
class LaunchTuning;

class Boot {
public:
    enum class Phase { index, library, people, brain, worlds };
    static constexpr std::size_t kPhaseCount = 5;
    static constexpr double kFallbackSeconds = 5.0;
    // The backstop waits this long times the tuning's slow-motion factor.
    static constexpr double kBackstopSeconds = 1.6;
    static constexpr const char* kRepairArea = "leads";

    // The phase's key in `done`: a short phrase ("Opening the ledger", ...).
    static std::string_view phaseKey(Phase phase);

    // Seams; empty members take the program's own.
    struct Options {
        // Whether onboarding follows the launch. Default: `Onboarding::neededAtLaunch()`.
        std::function<bool()> onboardingNeeded;
        // Opens the onboarding window. Default: `OnboardWindow::shared().show()`.
        std::function<void()> showOnboarding;
        // The first-run restore. Defaults: `Restore::needed()` and
        // `Restore::run(true, {})`; both run on the repair worker.
        std::function<bool()> restoreNeeded;
        std::function<void()> restoreRun;
        // Runs blocking work off the main thread. Default: the store's own worker.
        std::function<void(std::function<void()>)> background;
    };

    Boot(DelayScheduler& scheduler, const LaunchTuning& tuning, AppActivity& activity, Options options = {});
    ~Boot();
    Boot(const Boot&) = delete;
    Boot& operator=(const Boot&) = delete;

    // The program's store, made on first use over the scheduler given to
    // `installSharedScheduler` (the view layer's, before anything reads the
    // store), `LaunchTuning::shared()` and `AppActivity::shared()`; it lives
    // as long as the process. Throws std::logic_error without a scheduler.
    static Boot& shared();
    static void installSharedScheduler(DelayScheduler& scheduler);

    // Read-only outside the store. `veilVisible` and `ready` change once each.
    Observed<std::set<std::string>> done;
    Observed<bool> veilVisible{true};
    // A time on the scheduler's clock until which the inbox's reveal has
    // promised to lift the veil itself.
    Observed<std::optional<double>> workspaceRevealDeadline;
    Observed<bool> ready{false};
    // Decided when the launch becomes ready: onboarding replaces the workspace.
    Observed<bool> onboardingAtLaunch{false};

    // Starts the 5-second fallback. Called once, just before the warm-up starts.
    void begin();
    // Marks a phase done; the fifth distinct phase makes the launch ready.
    // Nothing happens once the launch is ready.
    void complete(Phase phase);
    // Runs `callback` once the launch is ready (at once when it is), after
    // `ready` and `onboardingAtLaunch` are set; callbacks run in the order given.
    void onReady(std::function<void()> callback);
    // Removes the veil and forgets the reveal's promise. Repeats are harmless.
    void liftVeil();
    // The inbox's reveal promises to lift the veil within `seconds` from now;
    // until then the backstop leaves the veil alone.
    void protectWorkspaceReveal(double seconds);

    // The lead-stage repairs of the launch: rewrite the stage events of spam
    // and automated openings, then give rebuilt leads back their stage, and
    // answer how many were given back. Runs on the repair worker after the
    // restore. Without a hook nothing is repaired or noted.
    void setLeadRepair(std::function<int()> repair);
    // The health note for `rebuilt` leads given back their stage.
    static std::string leadRepairNote(int rebuilt);

private:
    // Ends the launch; the fallback and the fifth phase both come here.
    void finish();
    void backstopStep(double delay);
    void backstopSleep(double delay);
    void startRepairs();

    DelayScheduler& scheduler_;
    const LaunchTuning& tuning_;
    AppActivity& activity_;
    Options options_;
    std::vector<std::function<void()>> readyWatchers_;
    std::function<int()> leadRepair_;
    Subscription activationWait_;
    PostGuard guard_;
    // Declared last: going first, it waits for a repair in flight while the
    // rest of the store still exists.
    std::optional<SerialQueue> repairs_;
};

}  // namespace tavik
