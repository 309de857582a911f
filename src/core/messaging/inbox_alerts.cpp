#include "core/messaging/inbox_alerts.h"

#include "core/platform/preferences.h"
#include "core/util/main_thread.h"

namespace tavik {
namespace {
std::optional<std::string> stubNote;
}
bool InboxAlerts::enabled() { return Preferences::standard().boolean(kOnKey, false); }
void InboxAlerts::setEnabled(bool on) { Preferences::standard().set(kOnKey, on); }
void InboxAlerts::enable(std::function<void(bool)> done) {
    setEnabled(false);
    stubNote = kRefused;
    MainThread::post([done] { done(false); });
}
void InboxAlerts::disable() { setEnabled(false); }
std::optional<std::string> InboxAlerts::note() { return stubNote; }
void InboxAlerts::run(const std::vector<ThreadRowRef>&, double) {}
}  // namespace tavik
