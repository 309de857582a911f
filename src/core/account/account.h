#pragma once
// The account model behind every sign-in surface (the onboarding flow, the
// settings card): sign-in by e-mail code, Google and Apple, linking an Apple
// ID, the sign-in security sheet and sign-out. Every way in ends in adoption,
// which checks the gateway's answer, stores the session, remembers whose
// workspace this machine holds, and then either restarts into the account's
// own workspace or installs the account here (credential, first restore).
//
// Threads: the operations block while they talk to the gateway, so they run
// off the main thread: `start` runs one on the model's own worker and hands
// `done` back on the main thread. The observable state sits under one lock
// and may be read from any thread; observers are told on the main thread,
// and only while the model exists. Several models may exist at once; they
// share the keyring items, the session generation and the closed flag.
#include "core/account/apple_web_auth.h"
#include "core/account/restore.h"
#include "core/account/saved_session.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace tavik {

class Clock;

class Account {
public:
    using Session = SavedSession;
    // Posted (without details) on the main thread when the signed-in account
    // changes.
    static constexpr const char* kChangedNotification = "tavik.account.changed";

    struct State {
        std::optional<Session> session;
        std::optional<std::string> note;  // the one message under the controls
        bool codeSent = false;
        bool busy = false;
        bool openingWorkspace = false;  // the program is about to restart into another workspace
        std::optional<std::string> pendingAppleLink;
        std::optional<bool> appleLinked;
        bool operator==(const State&) const = default;
    };

    // Seams for tests and start-up; empty members take the program's own.
    struct Options {
        const Clock* clock = nullptr;
        // The e-mail whose workspace this process opened (`DataStore::workspaceEmail()`).
        std::function<std::optional<std::string>()> workspaceEmail;
        std::function<void()> relaunch;  // AccountSession::relaunch
        AppleWebAuth::Pause applePause;  // between Apple collects; real waits
        std::function<bool()> restoreNeeded;
        std::function<Restore::Outcome(bool relaunch, const Restore::Progress&)> restoreRun;
        // Connects product analytics for a session (session id, gateway base);
        // runs off the main thread. Default: the shared telemetry.
        std::function<void(const std::string&, const std::string&)> connectAnalytics;
    };

    Account();
    explicit Account(Options options);
    // Stops the operation in flight (a gateway call, an Apple wait) and waits for it.
    ~Account();
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // The saved session: the keyring item, else the legacy file (moved into
    // the keyring once). Any thread.
    static std::optional<Session> load();
    static std::filesystem::path legacyURL();
    // Set while the session of this process has ended (sign-out, or a switch
    // to another workspace before the restart).
    static bool sessionClosed();
    static void resetClosedForTesting();

    std::uint64_t generation() const { return generation_; }
    State state() const;
    std::optional<Session> session() const { return state().session; }
    std::optional<std::string> note() const { return state().note; }
    [[nodiscard]] Subscription observe(std::function<void()> changed);

    // Runs an operation on the model's worker; `done` runs on the main thread afterwards.
    void start(std::function<void(Account&)> operation, std::function<void()> done = {});

    // The operations. Each blocks: call them through `start` (or from
    // another worker), never on the main thread.
    bool sendCode(const std::string& email);
    void verify(const std::string& email, const std::string& code, bool deferAccess);
    bool signInWithGoogle(bool deferAccess);
    bool signInWithApple(bool deferAccess);
    void linkApple();
    void refreshAppleLinked();
    void manageSecurity();
    void signOut();

private:
    nlohmann::json post(const std::string& path, const nlohmann::json& body);
    bool isCurrentSession() const;
    static void closeSession();
    // Applies a change; observers hear of it only when the state moved.
    void update(const std::function<void(State&)>& change);
    bool begin(bool refuseWhileBusy = false);
    void end();
    void setNote(std::optional<std::string> note);
    void save(const std::optional<Session>& session);
    // Runs one way in: its answer, or nothing when it failed (its description
    // becomes the note) or the user cancelled it.
    std::optional<nlohmann::json> wayIn(const std::function<nlohmann::json()>& way);
    bool adopt(const nlohmann::json& answer, const std::string& email, bool deferAccess);
    std::optional<std::string> install(const std::string& token, const nlohmann::json& answer);

    Options options_;
    const std::uint64_t generation_;
    mutable std::mutex mutex_;
    State state_;
    Subscribers<> observers_;
    PostGuard guard_;
    std::stop_source stop_;
    SerialQueue queue_{"tavik.account"};
};

}  // namespace tavik
