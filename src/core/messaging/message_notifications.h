#pragma once
// The registration of this computer for the service's pushed notifications
// and the routing of a clicked one, as the inbox asks for them. Both are
// installed at start-up by the layer that talks to the service; until then
// each step is a named gap that says once in the health log that it is not
// available in this build yet.
#include <functional>
#include <map>
#include <string>

namespace tavik {

// The routing payload of a pushed notification: "account", "destination",
// "thread", "channel", "person", ...
using NotificationPayload = std::map<std::string, std::string>;

class MessageNotifications {
public:
    struct Hooks {
        // On the main thread: starts the registration loop.
        std::function<void()> startLoop;
        // Off the main thread; blocks while it talks to the service; never throws.
        std::function<void()> refresh;
        // On the main thread: routes a clicked notification.
        std::function<void(const NotificationPayload&)> open;
    };

    // Replaces the hooks; the loop of the new ones counts as not started yet.
    static void install(Hooks hooks);

    // Starts the registration loop once: later calls do nothing.
    static void start();
    // One registration refresh on a thread of its own; `done` then runs on
    // the main thread.
    static void refresh(std::function<void()> done = {});
    // Removes the daily-brief notification, starts the loop and waits for
    // one refresh before `done` runs on the main thread.
    static void refreshBrief(std::function<void()> done = {});
    // Routes a clicked notification's payload.
    static void open(const NotificationPayload& payload);
};

class NotificationPreferences {
public:
    // The Boolean preference "tavik.alerts." + name; true when absent.
    static bool enabled(const std::string& name);
};

class DailyBriefNotification {
public:
    static constexpr const char* kIdentifier = "tavik.daily-brief.ready";
    // Takes the pending and the shown daily-brief notification away.
    static void cancel();
};

}  // namespace tavik
