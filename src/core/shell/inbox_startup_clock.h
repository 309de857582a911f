#pragma once
// The one clock of the inbox's startup reveal. While the launch veil is up on
// an inbox launch, the visible pieces of content draw placeholders instead of
// themselves (`active`); once the inbox's data is ready the reveal dissolves
// every placeholder at once over 460 ms (`elapsed`) and lifts the veil.
// Nothing turns the clock back on: once off it stays off for the process.
//
// Main thread only. Every wait is delayed work on the injected scheduler, so
// tests run the whole sequence in virtual time.
#include "core/util/observed.h"
#include "core/util/subscription.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class AppActivity;
class Boot;
class DelayScheduler;
class LaunchTuning;

class InboxStartupClock {
public:
    static constexpr double kDissolveMs = 460;
    static constexpr double kTickSeconds = 0.016;
    static constexpr double kPollSeconds = 0.05;
    static constexpr double kStatusDeadlineSeconds = 10;
    static constexpr double kFirstProtectionSeconds = 22;
    static constexpr double kFinalProtectionSeconds = 3;
    static constexpr const char* kSectionArgument = "-tavik.section";
    static constexpr const char* kHealthArea = "startup";

    // What the reveal waits for of the Instagram connection.
    struct InstagramStatus {
        bool hasLoadedStatus = false;
        bool hasError = false;
    };
    // The team chat preparation: runs on the main thread and calls `done`
    // when it has finished (at once when it has nothing to wait for).
    using PrepareChats = std::function<void(std::function<void()> done)>;

    struct Environment {
        DelayScheduler& scheduler;
        Boot& boot;
        const LaunchTuning& tuning;
        AppActivity& activity;
        // Whether this launch reveals at all; asked once, on first need.
        std::function<bool()> eligible;
        // The connection status; empty: counted as loaded (and noted once).
        std::function<InstagramStatus()> instagramStatus;
    };

    explicit InboxStartupClock(Environment environment);
    ~InboxStartupClock();
    InboxStartupClock(const InboxStartupClock&) = delete;
    InboxStartupClock& operator=(const InboxStartupClock&) = delete;

    // The program's clock. `installShared` makes it once (later calls are
    // ignored); until then `sharedIfInstalled` answers null and nothing is
    // covered.
    static void installShared(Environment environment);
    static InboxStartupClock* sharedIfInstalled();
    // Throws std::logic_error when nothing was installed.
    static InboxStartupClock& shared();

    // The program's eligibility rule: onboarding is done and the launch
    // arguments open the inbox (no "-tavik.section", the value "inbox", or
    // the flag as the last argument).
    static bool eligibleFor(const std::vector<std::string>& arguments, bool onboardingNeeded);

    // Observed values; read-only outside the clock.
    Observed<bool> active{false};
    Observed<std::optional<double>> elapsed;
    Observed<bool> appIsActive{false};

    bool eligible();
    // `eligible` and the launch veil is visible.
    bool holdsInbox();

    // The reveal sequence. A new call cancels the run in progress; waits
    // check cancellation and `appIsActive` each time they wake.
    void reveal(bool reduceMotion, PrepareChats prepareChats);
    void cancelReveal();

    // What the reveal view does for as long as the returned watch lives:
    // runs the reveal now and again whenever (launch ready, application
    // active, not held) changes, each time with the reduce-motion setting of
    // that moment. Dropping the watch cancels the run in progress.
    class Driving;
    [[nodiscard]] std::unique_ptr<Driving> drive(std::function<bool()> reduceMotion, PrepareChats prepareChats);

    // How many reveal runs have stopped early, by reason (tests).
    enum class Stop { notActive, notReady, appInactive, held, cancelled };
    const std::vector<Stop>& stops() const { return stops_; }

private:
    struct Run;
    friend class Driving;
    bool startable();
    bool keepGoing(const std::shared_ptr<Run>& run);
    void waitForStatus(std::shared_ptr<Run> run);
    void afterPreparation(std::shared_ptr<Run> run);
    void dissolve(std::shared_ptr<Run> run, double previousTick);
    void finish(const std::shared_ptr<Run>& run);
    InstagramStatus instagramStatus();
    void turnOff();

    Environment env_;
    std::optional<bool> eligible_;
    std::shared_ptr<Run> run_;
    std::vector<Stop> stops_;
    Subscription activityWatch_;
    Subscription veilWatch_;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

class InboxStartupClock::Driving {
public:
    Driving(InboxStartupClock& clock, std::function<bool()> reduceMotion, PrepareChats prepareChats);
    ~Driving();
    Driving(const Driving&) = delete;
    Driving& operator=(const Driving&) = delete;

private:
    bool key() const;
    void rerun();

    InboxStartupClock& clock_;
    std::function<bool()> reduceMotion_;
    PrepareChats prepareChats_;
    bool key_ = false;
    Subscription readyWatch_;
    Subscription activeWatch_;
};

}  // namespace tavik
