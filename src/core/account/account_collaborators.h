#pragma once
// What sign-in and sign-out ask of other parts of the program that come
// later (Google sign-in, the daily brief, server notifications, the call
// recorder, the onboarding window), and the sign-in security entry points.
// Each is a hook the owning part may install at start-up; until it does, the
// default below answers honestly.
#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <string>

namespace tavik {

class AccountCollaborators {
public:
    // A gateway post as the sign-in flows make it (path, body → answer; throws).
    using Post = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)>;

    struct Hooks {
        // Google sign-in through the gateway and the browser; the finish
        // answer, or {"cancelled": true}. Stand-in: fails, Google sign-in is
        // not available yet.
        std::function<nlohmann::json(const Post&)> googleSignIn;
        // The second factor of a held sign-in ("mfaRequired"). Default:
        // NativeAccountSecurity::completeIfNeeded.
        std::function<nlohmann::json(const nlohmann::json&, const Post&)> completeSecurity;
        // Offers two-step protection after a sign-in. Default:
        // NativeAccountSecurity::offerProtectionIfNeeded.
        std::function<nlohmann::json(const nlohmann::json&, const Post&)> offerProtection;
        // The security sheet for an existing session. Default:
        // NativeAccountSecurity::manage.
        std::function<void(const std::string& session, const Post&)> manageSecurity;
        // Stops a call recording and waits. Stand-in: nothing records yet.
        std::function<void()> stopRecording;
        // Withdraws this machine from server notifications (throws on
        // failure). Stand-in: nothing is registered yet.
        std::function<void()> forgetNotifications;
        // Withdraws the daily brief's notification. Stand-in: there is none yet.
        std::function<void()> cancelDailyBrief;
        // Opens the onboarding window at its sign-in step, afresh. Stand-in:
        // a health-log note (area "account").
        std::function<void()> presentSignIn;
    };

    // Replaces the installed hooks; an empty member keeps its stand-in.
    static void install(Hooks hooks);
    // The installed hooks with the stand-ins filled in.
    static Hooks current();
};

}  // namespace tavik
