#pragma once
// A pushed notification meeting the program: whether and how it shows while
// the program is in front, and where a click on it goes. The routing payload
// sits in the notification's user info under "tavik" as an object of text
// values; without one a notification is neither shown in front nor routed.
#include "core/messaging/message_notifications.h"
#include "core/platform/user_notifications.h"

#include <optional>
#include <string>

namespace tavik {

// How a notification shows while the program is in front.
struct AlertPresentation {
    bool banner = true;
    bool list = true;
    bool sound = false;
    bool operator==(const AlertPresentation&) const = default;
};

class AlertTaps {
public:
    // What the in-front decision depends on besides the payload.
    struct Context {
        bool alertsOn = false;
        std::optional<std::string> sessionEmail;  // of the saved sign-in session
        std::optional<std::string> activeThread;  // the conversation in front of the user
        bool sound = true;
    };

    // The payload under "tavik", or none when that is missing or holds
    // anything but text values.
    static std::optional<NotificationPayload> payload(const nlohmann::json& userInfo);

    // Not shown (none) while alerts are off, when the payload's "account" does
    // not match the saved session (ignoring case; with no session there must
    // be no "account"), or when a "conversation" or "team" notification's
    // "thread" is what is in front already (both possibly none).
    static std::optional<AlertPresentation> present(const NotificationPayload& payload, const Context& context);

    // The decision with the program's own inputs: the alerts switch, the saved
    // session, the active-conversation provider and the sound preference.
    // Main thread.
    static std::optional<AlertPresentation> willPresent(const nlohmann::json& userInfo);
    // A click: the payload goes to the router on the main thread; the alerts
    // switch plays no part.
    static void didReceive(const nlohmann::json& userInfo);
    // A pushed notification arriving while the program runs: shown through
    // the notification centre when the decision above shows it. Main thread.
    static void deliver(const LocalNotification& content);
};

}  // namespace tavik
