#include "core/shell/inbox_startup_clock.h"

#include "core/health/health_log.h"
#include "core/shell/app_activity.h"
#include "core/shell/boot.h"
#include "core/shell/launch_tuning.h"
#include "core/util/delay_scheduler.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>

namespace tavik {

namespace {

std::unique_ptr<InboxStartupClock>& sharedStartupClock() {
    static std::unique_ptr<InboxStartupClock> clock;
    return clock;
}

}  // namespace

// One reveal run; a newer run or a cancel marks it cancelled, and every
// wait of the run checks the mark when it wakes.
struct InboxStartupClock::Run {
    bool reduceMotion = false;
    PrepareChats prepareChats;
    double deadline = 0;
    bool cancelled = false;
};

InboxStartupClock::InboxStartupClock(Environment environment) : env_(std::move(environment)) {
    appIsActive.set(env_.activity.active());
    active.set(eligible() && env_.boot.veilVisible.get());
    activityWatch_ = env_.activity.observe([this](bool on) { appIsActive.set(on); });
    // However the veil goes, the pieces show their content at once.
    veilWatch_ = env_.boot.veilVisible.observe([this](const bool& visible) {
        if (!visible) turnOff();
    });
}

InboxStartupClock::~InboxStartupClock() { cancelReveal(); }

void InboxStartupClock::installShared(Environment environment) {
    auto& clock = sharedStartupClock();
    if (!clock) clock = std::make_unique<InboxStartupClock>(std::move(environment));
}

InboxStartupClock* InboxStartupClock::sharedIfInstalled() { return sharedStartupClock().get(); }

InboxStartupClock& InboxStartupClock::shared() {
    auto* clock = sharedIfInstalled();
    if (!clock) throw std::logic_error("InboxStartupClock::shared() needs installShared first");
    return *clock;
}

bool InboxStartupClock::eligibleFor(const std::vector<std::string>& arguments, bool onboardingNeeded) {
    if (onboardingNeeded) return false;
    auto flag = std::find(arguments.begin(), arguments.end(), kSectionArgument);
    if (flag == arguments.end() || flag + 1 == arguments.end()) return true;
    return *(flag + 1) == "inbox";
}

bool InboxStartupClock::eligible() {
    if (!eligible_) eligible_ = env_.eligible ? env_.eligible() : false;
    return *eligible_;
}

bool InboxStartupClock::holdsInbox() { return eligible() && env_.boot.veilVisible.get(); }

InboxStartupClock::InstagramStatus InboxStartupClock::instagramStatus() {
    if (env_.instagramStatus) return env_.instagramStatus();
    static std::once_flag noted;
    std::call_once(noted, [] {
        HealthLog::shared().note(kHealthArea,
                                 "The Instagram connection status is not read yet; the inbox reveal does not wait "
                                 "for it",
                                 false);
    });
    return {true, false};
}

void InboxStartupClock::turnOff() {
    cancelReveal();
    active.set(false);
    elapsed.set(std::nullopt);
}

void InboxStartupClock::cancelReveal() {
    if (run_) run_->cancelled = true;
    run_.reset();
}

bool InboxStartupClock::startable() {
    if (!active.get()) {
        stops_.push_back(Stop::notActive);
        return false;
    }
    if (!env_.boot.ready.get()) {
        stops_.push_back(Stop::notReady);
        return false;
    }
    if (!appIsActive.get()) {
        stops_.push_back(Stop::appInactive);
        return false;
    }
    if (env_.tuning.hold()) {
        stops_.push_back(Stop::held);
        return false;
    }
    return true;
}

bool InboxStartupClock::keepGoing(const std::shared_ptr<Run>& run) {
    if (run->cancelled) {
        stops_.push_back(Stop::cancelled);
        return false;
    }
    if (!appIsActive.get()) {
        stops_.push_back(Stop::appInactive);
        return false;
    }
    return true;
}

void InboxStartupClock::reveal(bool reduceMotion, PrepareChats prepareChats) {
    cancelReveal();
    if (!startable()) return;
    auto run = std::make_shared<Run>();
    run->reduceMotion = reduceMotion;
    run->prepareChats = std::move(prepareChats);
    run_ = run;
    env_.boot.protectWorkspaceReveal(kFirstProtectionSeconds);
    run->deadline = env_.scheduler.now() + kStatusDeadlineSeconds;
    waitForStatus(std::move(run));
}

// The status is tested at once, then every 50 ms until it has loaded, an
// error is recorded or the deadline has passed.
void InboxStartupClock::waitForStatus(std::shared_ptr<Run> run) {
    const InstagramStatus status = instagramStatus();
    if (!status.hasLoadedStatus && !status.hasError && env_.scheduler.now() < run->deadline) {
        env_.scheduler.after(kPollSeconds, [this, run, alive = std::weak_ptr<char>(alive_)] {
            if (alive.expired() || !keepGoing(run)) return;
            waitForStatus(run);
        });
        return;
    }
    auto prepared = [this, run, alive = std::weak_ptr<char>(alive_)] {
        if (alive.expired() || run->cancelled) return;
        env_.scheduler.after(kPollSeconds, [this, run, alive] {
            if (alive.expired() || !keepGoing(run)) return;
            afterPreparation(run);
        });
    };
    if (run->prepareChats)
        run->prepareChats(prepared);
    else
        prepared();
}

void InboxStartupClock::afterPreparation(std::shared_ptr<Run> run) {
    env_.boot.protectWorkspaceReveal(kFinalProtectionSeconds);
    if (run->reduceMotion) {
        finish(run);
        return;
    }
    // A run cut short earlier left its elapsed time: the dissolve goes on
    // from there.
    if (!elapsed.get()) elapsed.set(0.0);
    dissolve(std::move(run), env_.scheduler.now());
}

void InboxStartupClock::dissolve(std::shared_ptr<Run> run, double previousTick) {
    if (elapsed.get() && *elapsed.get() >= kDissolveMs) {
        finish(run);
        return;
    }
    env_.scheduler.after(kTickSeconds, [this, run, previousTick, alive = std::weak_ptr<char>(alive_)] {
        if (alive.expired() || !keepGoing(run)) return;
        const double now = env_.scheduler.now();
        const double sum = elapsed.get().value_or(0) + (now - previousTick) * 1000;
        elapsed.set(std::min(sum, kDissolveMs));
        dissolve(run, now);
    });
}

void InboxStartupClock::finish(const std::shared_ptr<Run>& run) {
    if (run_ == run) run_.reset();
    active.set(false);
    elapsed.set(std::nullopt);
    env_.boot.liftVeil();
}

std::unique_ptr<InboxStartupClock::Driving> InboxStartupClock::drive(std::function<bool()> reduceMotion,
                                                                     PrepareChats prepareChats) {
    return std::make_unique<Driving>(*this, std::move(reduceMotion), std::move(prepareChats));
}

InboxStartupClock::Driving::Driving(InboxStartupClock& clock, std::function<bool()> reduceMotion,
                                    PrepareChats prepareChats)
    : clock_(clock), reduceMotion_(std::move(reduceMotion)), prepareChats_(std::move(prepareChats)) {
    key_ = key();
    readyWatch_ = clock_.env_.boot.ready.observe([this](const bool&) { rerun(); });
    activeWatch_ = clock_.appIsActive.observe([this](const bool&) { rerun(); });
    clock_.reveal(reduceMotion_ && reduceMotion_(), prepareChats_);
}

InboxStartupClock::Driving::~Driving() { clock_.cancelReveal(); }

bool InboxStartupClock::Driving::key() const {
    return clock_.env_.boot.ready.get() && clock_.appIsActive.get() && !clock_.env_.tuning.hold();
}

void InboxStartupClock::Driving::rerun() {
    const bool now = key();
    if (now == key_) return;
    key_ = now;
    clock_.reveal(reduceMotion_ && reduceMotion_(), prepareChats_);
}

}  // namespace tavik
