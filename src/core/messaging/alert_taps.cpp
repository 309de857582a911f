#include "core/messaging/alert_taps.h"

#include "core/account/account.h"
#include "core/messaging/active_thread.h"
#include "core/messaging/inbox_alerts.h"
#include "core/util/main_thread.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

std::optional<std::string> field(const NotificationPayload& payload, const std::string& key) {
    auto it = payload.find(key);
    if (it == payload.end()) return std::nullopt;
    return it->second;
}

}  // namespace

std::optional<NotificationPayload> AlertTaps::payload(const nlohmann::json& userInfo) {
    if (!userInfo.is_object()) return std::nullopt;
    auto entry = userInfo.find("tavik");
    if (entry == userInfo.end() || !entry->is_object()) return std::nullopt;
    NotificationPayload out;
    for (const auto& [key, value] : entry->items()) {
        if (!value.is_string()) return std::nullopt;
        out.emplace(key, value.get<std::string>());
    }
    return out;
}

std::optional<AlertPresentation> AlertTaps::present(const NotificationPayload& payload, const Context& context) {
    if (!context.alertsOn) return std::nullopt;

    const auto account = field(payload, "account");
    if (context.sessionEmail) {
        if (!account || utf8::lower(*account) != utf8::lower(*context.sessionEmail)) return std::nullopt;
    } else if (account) {
        return std::nullopt;
    }

    const std::string destination = field(payload, "destination").value_or("");
    if ((destination == "conversation" || destination == "team") && field(payload, "thread") == context.activeThread) {
        return std::nullopt;  // the user is looking at it already
    }
    return AlertPresentation{true, true, context.sound};
}

std::optional<AlertPresentation> AlertTaps::willPresent(const nlohmann::json& userInfo) {
    const auto found = payload(userInfo);
    if (!found) return std::nullopt;
    Context context;
    context.alertsOn = InboxAlerts::enabled();
    if (!context.alertsOn) return std::nullopt;
    if (auto session = Account::load()) context.sessionEmail = session->email;
    if (auto provider = activeThreadProvider()) context.activeThread = provider();
    context.sound = NotificationPreferences::enabled("sound");
    return present(*found, context);
}

void AlertTaps::didReceive(const nlohmann::json& userInfo) {
    auto found = payload(userInfo);
    if (!found) return;
    MainThread::post([p = std::move(*found)] { MessageNotifications::open(p); });
}

void AlertTaps::deliver(const LocalNotification& content) {
    const auto options = willPresent(content.userInfo);
    if (!options) return;
    LocalNotification shown = content;
    shown.sound = options->sound;
    UserNotifications::shared().show(shown);
}

}  // namespace tavik
