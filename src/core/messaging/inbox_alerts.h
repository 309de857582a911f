#pragma once
// STUB until the alerts branch lands.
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
    static bool enabled();
    static void setEnabled(bool on);
    static void enable(std::function<void(bool)> done);
    static void disable();
    static std::optional<std::string> note();
    static void run(const std::vector<ThreadRowRef>& rows, double now);
};

}  // namespace tavik
