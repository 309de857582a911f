#pragma once
// Small services the start-up and the settings pages share: the saved sound
// and haptics choices, the version text the About page shows, and this
// machine's registration for server notifications (the token as it is kept,
// and the status text the notification settings show).
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class Preferences;

class DelegateServices {
public:
    static constexpr const char* kSoundKey = "tavik.feel.sound";
    static constexpr const char* kHapticsKey = "tavik.feel.haptics";
    static constexpr const char* kRegistrationFailedText =
        "This Mac couldn\u2019t register for server notifications. Tavik will retry automatically.";

    struct Feel {
        // As stored (shown as is, even when it names no variant); "a" when absent.
        std::string soundName = "a";
        // The variant played: 0, 1 or 2 for "a", "b" and "c"; 0 for anything else.
        int soundVariant = 0;
        // True when the key is absent.
        bool haptics = true;
    };

    // "a", "b" and "c" are the first, second and third variant; any other
    // text plays the first.
    static int soundVariantIndex(std::string_view name);
    static Feel persistedFeel(const Preferences& preferences);
    static Feel persistedFeel();

    // The version as shown: "0.0" when the build carries none.
    static std::string versionText(const std::optional<std::string>& version);
    // This build's version as shown.
    static std::string appVersion();

    // A device token as kept: lower-case hexadecimal, two digits a byte.
    static std::string deviceTokenText(std::string_view bytes);

    // The system's answer to the notification registration. A token is kept
    // as this machine's push token and then the server registration runs
    // (the hook the notifications install; without it the health log says
    // that nothing registers yet). A failure sets the status text; the
    // error itself is neither shown nor kept.
    static void didRegister(std::string_view tokenBytes);
    static void didFailToRegister();
    static void setRegistrationRefresh(std::function<void()> refresh);
    static std::optional<std::string> pushToken();
    static std::string registrationStatus();

    // Forget the kept token, status and hook (tests only).
    static void resetForTesting();
};

}  // namespace tavik
