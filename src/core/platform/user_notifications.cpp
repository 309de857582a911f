#include "core/platform/user_notifications.h"

#include <atomic>

namespace tavik {
namespace {

// Without a desktop centre nothing can be shown; permission is never granted
// and the request says why.
class NoNotifications final : public UserNotifications {
public:
    void requestAuthorization(AuthorizationDone done) override {
        if (done) done(Authorization{false, std::string(kNotAvailable)});
    }
    void show(const LocalNotification&) override {}
    void remove(const std::vector<std::string>&) override {}
};

NoNotifications gNoCentre;
std::atomic<UserNotifications*> gCentre{&gNoCentre};

}  // namespace

UserNotifications& UserNotifications::shared() { return *gCentre.load(); }

void UserNotifications::install(UserNotifications* centre) { gCentre.store(centre ? centre : &gNoCentre); }

void UserNotifications::setClickHandler(ClickHandler handler) {
    std::lock_guard lock(mutex_);
    onClick_ = std::move(handler);
}

void UserNotifications::clicked(const nlohmann::json& userInfo) const {
    ClickHandler handler;
    {
        std::lock_guard lock(mutex_);
        handler = onClick_;
    }
    if (handler) handler(userInfo);
}

}  // namespace tavik
