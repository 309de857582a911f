#include "core/shell/boot.h"

#include "core/account/onboard_window.h"
#include "core/account/onboarding.h"
#include "core/account/restore.h"
#include "core/health/health_log.h"
#include "core/shell/app_activity.h"
#include "core/shell/launch_tuning.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace tavik {
namespace {

constexpr std::array<std::string_view, Boot::kPhaseCount> kBootPhaseKeys = {
    "Opening the ledger", "Reading everything Tavik has read", "Gathering clients and rivals", "Waking the brain",
    "Building the rooms"};

DelayScheduler* gBootSharedScheduler = nullptr;

}  // namespace

std::string_view Boot::phaseKey(Phase phase) { return kBootPhaseKeys[static_cast<std::size_t>(phase)]; }

Boot::Boot(DelayScheduler& scheduler, const LaunchTuning& tuning, AppActivity& activity, Options options)
    : scheduler_(scheduler), tuning_(tuning), activity_(activity), options_(std::move(options)) {
    if (!options_.onboardingNeeded) options_.onboardingNeeded = [] { return Onboarding::neededAtLaunch(); };
    if (!options_.showOnboarding) options_.showOnboarding = [] { OnboardWindow::shared().show(); };
    if (!options_.restoreNeeded) options_.restoreNeeded = [] { return Restore::needed(); };
    if (!options_.restoreRun) options_.restoreRun = [] { Restore::run(true, {}); };
    if (!options_.background) {
        options_.background = [this](std::function<void()> work) {
            if (!repairs_) repairs_.emplace("tavik.boot.repairs");
            repairs_->async(std::move(work));
        };
    }
}

Boot::~Boot() = default;

void Boot::installSharedScheduler(DelayScheduler& scheduler) { gBootSharedScheduler = &scheduler; }

Boot& Boot::shared() {
    // Kept for the life of the process: delayed work and the repair worker
    // may still hold it while the program quits.
    static Boot* boot = [] {
        if (!gBootSharedScheduler) throw std::logic_error("Boot::shared() needs a scheduler installed first");
        return new Boot(*gBootSharedScheduler, LaunchTuning::shared(), AppActivity::shared());
    }();
    return *boot;
}

void Boot::begin() {
    scheduler_.after(kFallbackSeconds, [this, alive = guard_.watch()] {
        if (!alive.expired() && !ready.get()) finish();
    });
}

void Boot::complete(Phase phase) {
    if (ready.get()) return;
    auto phases = done.get();
    phases.insert(std::string(phaseKey(phase)));
    const bool all = phases.size() == kPhaseCount;
    done.set(std::move(phases));
    if (all) finish();
}

void Boot::onReady(std::function<void()> callback) {
    if (ready.get()) {
        callback();
        return;
    }
    readyWatchers_.push_back(std::move(callback));
}

void Boot::finish() {
    if (ready.get()) return;
    onboardingAtLaunch.set(options_.onboardingNeeded());
    ready.set(true);
    backstopStep(std::max(tuning_.exitSlowMo(), 1.0) * kBackstopSeconds);
    startRepairs();
    if (onboardingAtLaunch.get()) options_.showOnboarding();
    auto watchers = std::move(readyWatchers_);
    readyWatchers_.clear();
    for (auto& watcher : watchers) watcher();
}

void Boot::liftVeil() {
    workspaceRevealDeadline.set(std::nullopt);
    veilVisible.set(false);
}

void Boot::protectWorkspaceReveal(double seconds) { workspaceRevealDeadline.set(scheduler_.now() + seconds); }

void Boot::setLeadRepair(std::function<int()> repair) { leadRepair_ = std::move(repair); }

std::string Boot::leadRepairNote(int rebuilt) {
    return std::to_string(rebuilt) + " lead" + (rebuilt == 1 ? "" : "s") +
           " were rebuilt as new and had their stage given back";
}

// The backstop lifts the veil when neither the veil's own exit nor the
// inbox's reveal has: it waits for the program to be active, then for the
// delay, and leaves the veil alone while the reveal's promise runs.
void Boot::backstopStep(double delay) {
    if (!veilVisible.get()) return;
    if (activity_.active()) {
        backstopSleep(delay);
        return;
    }
    activationWait_ = activity_.observe([this, delay](bool active) {
        if (!active) return;
        activationWait_.cancel();
        backstopSleep(delay);
    });
}

void Boot::backstopSleep(double delay) {
    scheduler_.after(delay, [this, delay, alive = guard_.watch()] {
        if (alive.expired() || tuning_.hold()) return;
        const auto& deadline = workspaceRevealDeadline.get();
        if ((deadline && *deadline > scheduler_.now()) || !activity_.active()) {
            backstopStep(delay);
            return;
        }
        liftVeil();
    });
}

void Boot::startRepairs() {
    options_.background([needed = options_.restoreNeeded, run = options_.restoreRun, leads = leadRepair_] {
        if (needed()) run();
        if (!leads) return;
        const int rebuilt = leads();
        if (rebuilt > 0) HealthLog::shared().note(kRepairArea, leadRepairNote(rebuilt), false);
    });
}

}  // namespace tavik
