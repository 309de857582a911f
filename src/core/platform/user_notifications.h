#pragma once
// The desktop's notification centre as the program uses it: asking whether it
// may show alerts with sound, showing one, taking shown ones away by
// identifier, and telling the program which one the user clicked. The program
// installs the desktop's centre at start-up; until then nothing is shown and
// every authorisation request answers that notifications are not available.
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct LocalNotification {
    std::string identifier;
    std::string title;
    std::string body;
    // What the program needs back when the notification is clicked; the
    // routing payload sits under "tavik" as an object of text values.
    nlohmann::json userInfo = nlohmann::json::object();
    bool sound = false;
};

class UserNotifications {
public:
    static constexpr const char* kNotAvailable = "notifications are not available";

    // Granted or refused; `error` instead when the question could not be asked.
    struct Authorization {
        bool granted = false;
        std::optional<std::string> error;
    };
    using AuthorizationDone = std::function<void(const Authorization&)>;
    using ClickHandler = std::function<void(const nlohmann::json& userInfo)>;

    virtual ~UserNotifications() = default;

    // Asks for alerts with sound; `done` runs once, on whichever thread the
    // answer arrives.
    virtual void requestAuthorization(AuthorizationDone done) = 0;
    virtual void show(const LocalNotification& notification) = 0;
    // Takes away the pending and the shown notifications with these identifiers.
    virtual void remove(const std::vector<std::string>& identifiers) = 0;

    // Who hears a click (the user info of the clicked notification).
    void setClickHandler(ClickHandler handler);

    // The centre in use (one that shows nothing until the program installs its own).
    static UserNotifications& shared();
    // Replaces the centre; it must outlive its use (nullptr returns to none).
    static void install(UserNotifications* centre);

protected:
    // For implementations: the user clicked a notification with this user info.
    void clicked(const nlohmann::json& userInfo) const;

private:
    mutable std::mutex mutex_;
    ClickHandler onClick_;
};

}  // namespace tavik
