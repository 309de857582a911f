#pragma once
// A notification centre for tests: answers authorisation as scripted,
// records what was shown and removed, and clicks on request.
#include "core/platform/user_notifications.h"

#include <mutex>
#include <string>
#include <vector>

namespace tavik {

class FakeUserNotifications final : public UserNotifications {
public:
    void requestAuthorization(AuthorizationDone done) override {
        Authorization answer;
        {
            std::lock_guard lock(mutex_);
            answer = answer_;
            ++requests_;
        }
        if (done) done(answer);
    }
    void show(const LocalNotification& notification) override {
        std::lock_guard lock(mutex_);
        shown_.push_back(notification);
    }
    void remove(const std::vector<std::string>& identifiers) override {
        std::lock_guard lock(mutex_);
        removed_.insert(removed_.end(), identifiers.begin(), identifiers.end());
    }

    // The answer every following request gets.
    void answer(Authorization answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    void click(const nlohmann::json& userInfo) const { clicked(userInfo); }

    int requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<LocalNotification> shown() const {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    std::vector<std::string> removed() const {
        std::lock_guard lock(mutex_);
        return removed_;
    }

private:
    mutable std::mutex mutex_;
    Authorization answer_{true, std::nullopt};
    int requests_ = 0;
    std::vector<LocalNotification> shown_;
    std::vector<std::string> removed_;
};

}  // namespace tavik
