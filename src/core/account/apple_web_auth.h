#pragma once
// Sign in with Apple through the gateway and the user's browser, in three
// moves: a start call opens an authorisation at the gateway (carrying only
// the SHA-256 of a fresh verifier) and names the page to show; the user
// completes that page in the browser, which comes back through a
// "tavik-native://" link; the outcome is collected from the gateway with the
// state handle and the verifier itself. The callback link only says the
// browser part ended; the outcome always comes from the collect call.
//
// Failures raised here are `Error("tavik.apple", 1, message)`; the post
// function's errors pass through unchanged. A run blocks its caller (never
// the main thread): the page is opened and the wait shown on the main thread.
#include "core/account/apple_browser_wait.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

namespace tavik {

class AppleWebAuth {
public:
    static constexpr const char* kErrorDomain = "tavik.apple";
    static constexpr const char* kCallbackScheme = "tavik-native";
    static constexpr int kMaxCollects = 6;
    static constexpr std::chrono::milliseconds kCollectPause{400};

    using Post = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)>;
    // Waits between collects on the steady clock; throws when the run is stopped.
    using Pause = std::function<void(std::chrono::milliseconds)>;

    // The gateway's final collect answer, or {"ok": false, "cancelled": true}
    // when the user cancelled in the wait. `session` goes into the start body
    // only when given. An empty `pause` waits for real (ending early, with a
    // cancellation error, when `stop` is requested).
    static nlohmann::json run(const std::optional<std::string>& session, const Post& post, const Pause& pause = {},
                              std::stop_token stop = {});

    // What to show during the browser part; without one, nothing is shown
    // and the browse waits for the callback or `cancelBrowse`.
    static void installBrowserWait(std::function<std::unique_ptr<AppleBrowserWait>()> make);
    // A "tavik-native://" link arrived: the browser part of a running sign-in
    // is over. False when it is not such a link or nothing is waiting.
    static bool callbackReceived(const std::string& url);
    // Ends a waiting browse as the user's cancel does.
    static bool cancelBrowse();
    // True while a run waits for the browser.
    static bool browsing();

    // 32 random bytes as URL-safe Base64 without padding: 43 characters.
    static std::string randomVerifier();
    // Lower-case hex SHA-256 of the verifier's bytes: 64 characters.
    static std::string challenge(const std::string& verifier);
};

}  // namespace tavik
