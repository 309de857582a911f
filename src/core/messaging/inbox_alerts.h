#pragma once
// The user's new-message alerts switch. New-message alerts are pushed by the
// service once this computer is registered with it; the program composes none
// of its own. Switching on asks the notification centre for permission,
// switching off tells the service, and every publish of the inbox rows makes
// sure the registration is running. Call on the main thread.
#include "core/messaging/thread_row_model.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class InboxAlerts {
public:
    static constexpr const char* kOnKey = "tavik.alerts.on";
    static constexpr const char* kSoundKey = "tavik.alerts.sound";
    static constexpr const char* kRefused =
        "macOS refused notifications for Tavik. Turn them on in System Settings → Notifications.";

    // The switch; absent reads false.
    static bool enabled();
    // Stores the switch (the preferences file is written at once).
    static void setEnabled(bool on);
    // Asks the notification centre for permission; `done` runs on the main
    // thread with whether alerts are now on. Each call is its own request;
    // the last answer to arrive stays stored.
    static void enable(std::function<void(bool)> done);
    // Off, the daily-brief notification removed, one registration refresh started.
    static void disable();
    // What the last switch-on attempt left to say: absent after permission was
    // granted, else the refusal or the request's error. Kept in memory only.
    static std::optional<std::string> note();
    // After each publish of the inbox rows: starts the registration loop
    // (once). The rows and the time are not used.
    static void run(const std::vector<ThreadRowRef>& rows, double now);
    // An alert about a lead (an automation's handoff or notify step). The
    // service pushes alerts, so this only makes sure the registration loop
    // runs; nothing shows here and the texts are not used.
    static void tell(const std::string& title, const std::string& body, const std::string& person,
                     const std::optional<std::string>& tab);
};

}  // namespace tavik
