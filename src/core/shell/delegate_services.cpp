#include "core/shell/delegate_services.h"

#include "core/health/health_log.h"
#include "core/platform/app_info.h"
#include "core/platform/preferences.h"
#include "core/util/hex.h"
#include "core/util/locked.h"

namespace tavik {

namespace {

struct NotificationRegistration {
    std::optional<std::string> token;
    std::string status;
    std::function<void()> refresh;
};

Locked<NotificationRegistration>& notificationRegistration() {
    static Locked<NotificationRegistration> registration;
    return registration;
}

}  // namespace

int DelegateServices::soundVariantIndex(std::string_view name) {
    if (name == "b") return 1;
    if (name == "c") return 2;
    return 0;
}

DelegateServices::Feel DelegateServices::persistedFeel(const Preferences& preferences) {
    Feel feel;
    if (auto stored = preferences.string(kSoundKey)) feel.soundName = *stored;
    feel.soundVariant = soundVariantIndex(feel.soundName);
    feel.haptics = preferences.boolean(kHapticsKey, true);
    return feel;
}

DelegateServices::Feel DelegateServices::persistedFeel() { return persistedFeel(Preferences::standard()); }

std::string DelegateServices::versionText(const std::optional<std::string>& version) {
    return version && !version->empty() ? *version : "0.0";
}

std::string DelegateServices::appVersion() { return versionText(AppInfo::version()); }

std::string DelegateServices::deviceTokenText(std::string_view bytes) { return hexLower(bytes); }

void DelegateServices::didRegister(std::string_view tokenBytes) {
    auto refresh = notificationRegistration().mutate([&](NotificationRegistration& r) {
        r.token = deviceTokenText(tokenBytes);
        return r.refresh;
    });
    if (refresh) {
        refresh();
        return;
    }
    HealthLog::shared().note("notifications",
                             "This machine got a push token, but server notifications are not built yet; "
                             "nothing was registered.",
                             false);
}

void DelegateServices::didFailToRegister() {
    notificationRegistration().mutate([](NotificationRegistration& r) { r.status = kRegistrationFailedText; });
}

void DelegateServices::setRegistrationRefresh(std::function<void()> refresh) {
    notificationRegistration().mutate([&](NotificationRegistration& r) { r.refresh = std::move(refresh); });
}

std::optional<std::string> DelegateServices::pushToken() {
    return notificationRegistration().mutate([](const NotificationRegistration& r) { return r.token; });
}

std::string DelegateServices::registrationStatus() {
    return notificationRegistration().mutate([](const NotificationRegistration& r) { return r.status; });
}

void DelegateServices::resetForTesting() { notificationRegistration().set({}); }

}  // namespace tavik
