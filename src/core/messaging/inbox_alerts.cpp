#include "core/messaging/inbox_alerts.h"

#include "core/health/health_log.h"
#include "core/messaging/message_notifications.h"
#include "core/platform/preferences.h"
#include "core/platform/user_notifications.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"

namespace tavik {
namespace {

Locked<std::optional<std::string>>& lastNote() {
    static Locked<std::optional<std::string>> note;
    return note;
}

}  // namespace

bool InboxAlerts::enabled() { return Preferences::standard().boolean(kOnKey, false); }

void InboxAlerts::setEnabled(bool on) {
    if (!Preferences::standard().set(kOnKey, on)) {
        HealthLog::shared().note("notifications", "The alerts switch could not be saved", false);
    }
}

void InboxAlerts::enable(std::function<void(bool)> done) {
    UserNotifications::shared().requestAuthorization(
        [done = std::move(done)](const UserNotifications::Authorization& answer) {
            MainThread::post([done, answer] {
                if (answer.error) {
                    // The question could not be asked: nothing changed for the
                    // service, so no registration refresh.
                    setEnabled(false);
                    lastNote().set(answer.error);
                    if (done) done(false);
                    return;
                }
                const bool granted = answer.granted;
                setEnabled(granted);
                lastNote().set(granted ? std::nullopt : std::optional<std::string>(kRefused));
                // Refused too: the service learns the switch either way.
                MessageNotifications::refreshBrief([done, granted] {
                    if (done) done(granted);
                });
            });
        });
}

void InboxAlerts::disable() {
    setEnabled(false);
    DailyBriefNotification::cancel();
    MainThread::post([] { MessageNotifications::refresh(); });
}

std::optional<std::string> InboxAlerts::note() { return lastNote().get(); }

void InboxAlerts::run(const std::vector<ThreadRowRef>&, double) { MessageNotifications::start(); }

void InboxAlerts::tell(const std::string&, const std::string&, const std::string&, const std::optional<std::string>&) {
    MessageNotifications::start();
}

}  // namespace tavik
