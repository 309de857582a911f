#include "core/messaging/message_notifications.h"

#include "core/health/health_log.h"
#include "core/platform/preferences.h"
#include "core/platform/user_notifications.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"

#include <atomic>
#include <thread>

namespace tavik {
namespace {

struct Installed {
    MessageNotifications::Hooks hooks;
    bool loopStarted = false;
};

Locked<Installed>& installed() {
    static Locked<Installed> state;
    return state;
}

MessageNotifications::Hooks hooks() {
    return installed().mutate([](const Installed& s) { return s.hooks; });
}

std::atomic<bool> gSaidStart{false}, gSaidRefresh{false}, gSaidOpen{false};

// Says once per installation of the hooks that a step has nothing to run.
void gap(std::atomic<bool>& said, const std::string& what) {
    if (said.exchange(true)) return;
    HealthLog::shared().note("notifications", what + " is not available in this build yet", false);
}

}  // namespace

void MessageNotifications::install(Hooks next) {
    installed().set(Installed{std::move(next), false});
    for (auto* said : {&gSaidStart, &gSaidRefresh, &gSaidOpen}) said->store(false);
}

void MessageNotifications::start() {
    auto startLoop = installed().mutate([](Installed& s) -> std::function<void()> {
        if (s.loopStarted) return {};
        s.loopStarted = true;
        return s.hooks.startLoop ? s.hooks.startLoop : [] { gap(gSaidStart, "The notification registration loop"); };
    });
    if (startLoop) startLoop();
}

void MessageNotifications::refresh(std::function<void()> done) {
    auto run = hooks().refresh;
    if (!run) {
        gap(gSaidRefresh, "The notification registration");
        if (done) MainThread::post(std::move(done));
        return;
    }
    std::thread([run = std::move(run), done = std::move(done)] {
        run();
        if (done) MainThread::post(done);
    }).detach();
}

void MessageNotifications::refreshBrief(std::function<void()> done) {
    DailyBriefNotification::cancel();
    start();
    refresh(std::move(done));
}

void MessageNotifications::open(const NotificationPayload& payload) {
    if (auto route = hooks().open) {
        route(payload);
        return;
    }
    gap(gSaidOpen, "Opening a clicked notification");
}

bool NotificationPreferences::enabled(const std::string& name) {
    return Preferences::standard().boolean("tavik.alerts." + name, true);
}

void DailyBriefNotification::cancel() { UserNotifications::shared().remove({kIdentifier}); }

}  // namespace tavik
