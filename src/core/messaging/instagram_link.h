#pragma once
// The workspace's one client of the service's Instagram-connection endpoints
// and the holder of the link's observable state. It reads the status
// ("/ig/status"), runs the browser login ("/ig/start", then a status read
// every 2 s for at most 300 s), cancels a running login, disconnects the
// account ("/ig/disconnect") and relays the history import requests
// ("/ig/history").
//
// Lives on the main thread: its members are called there and its observable
// state changes only there. Each request runs on the link's own worker and
// its outcome comes back through `MainThread::post`. Every wait (the poll
// interval, the login deadline) is measured on the injected clock and
// scheduler, so tests move them in virtual time.
//
// Requests go to the Instagram gateway address with the signed-in account's
// bearer token and e-mail, and only over https or to this machine itself.
#include "core/messaging/ig_connection.h"
#include "core/net/http_client.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/observed.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class DelayScheduler;
class SerialQueue;
class TavikDB;
class TeamStore;

// Why an Instagram-connection request failed, with its user-facing text.
class IGLinkError : public std::exception {
public:
    enum class Kind { http, offline, notSignedIn, notConfigured, timedOut };

    static constexpr const char* kNotSignedInText = "Sign in to your Tavik account before connecting Instagram.";
    static constexpr const char* kNotConfiguredText = "Instagram is not set up on the server yet.";
    static constexpr const char* kTimedOutText =
        "Timed out waiting for Instagram. Approve the login in your browser, then try again.";

    static IGLinkError http(int status, std::string text);
    static IGLinkError offline(std::string text);
    static IGLinkError notSignedIn();
    static IGLinkError notConfigured();
    static IGLinkError timedOut();

    Kind kind() const { return kind_; }
    // The HTTP status for `http` (200 for a reply this client refused), else 0.
    int status() const { return status_; }
    const std::string& errorDescription() const { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    IGLinkError(Kind kind, int status, std::string text) : kind_(kind), status_(status), text_(std::move(text)) {}
    Kind kind_;
    int status_;
    std::string text_;
};

class InstagramLink {
public:
    static constexpr const char* kConnectionChanged = "tavik.ig.connectionChanged";
    static constexpr int kRequestSeconds = 20;
    static constexpr double kPollSeconds = 2;
    static constexpr double kLoginDeadlineSeconds = 300;

    static constexpr const char* kOpeningText = "Opening Instagram…";
    static constexpr const char* kWaitingText = "Waiting for you to approve access…";
    static constexpr const char* kCheckFailedText = "We couldn’t check Instagram. Please try again.";
    static constexpr const char* kNoLoginLinkText = "The server did not return a login link.";
    static constexpr const char* kDisconnectFailedText = "Instagram could not be disconnected. Please try again.";

    // One HTTP exchange; throws (a `UrlError`, say) when the transport fails.
    using Transport = std::function<HttpResponse(const HttpRequest&)>;
    // A reply object, or the failure; called on the main thread.
    struct Reply {
        std::shared_ptr<const nlohmann::json> body;  // an object when there is no error
        std::optional<IGLinkError> error;
    };
    using ReplyHandler = std::function<void(const Reply&)>;

    struct Options {
        Transport transport;                  // null: `HttpClient::send`
        const Clock* clock = nullptr;         // null: the system clock
        DelayScheduler* scheduler = nullptr;  // null: the program's main-thread scheduler
        TavikDB* db = nullptr;                // null: the workspace store (owner face)
        TeamStore* team = nullptr;            // null: the shared roster (owner face)
        // Downloads the owner's picture and answers its stored path; runs off
        // the main thread. Null: `AvatarFile::download` into "avatars".
        std::function<std::optional<std::string>(const std::string& url, const std::string& key)> downloadAvatar;
        // Asks the live inbox for a full rebuild after the owner's face
        // changed. Null: the installed inbox reload.
        std::function<void()> reloadInbox;
    };

    // The process-wide link, created on first use with the default transport.
    static InstagramLink& shared();
    // Replaces what `shared()` answers (nullptr: back to the program's own);
    // tests point it at a link of theirs.
    static void useShared(InstagramLink* link);
    // The delayed main-thread work of the link, the history monitor and the
    // connect flow when they are given no scheduler: the installed one (the
    // program installs its Qt timers), else delayed work posted through
    // `MainThread::post`.
    static DelayScheduler& mainScheduler();
    static void installScheduler(DelayScheduler* scheduler);

    InstagramLink();
    explicit InstagramLink(Options options);
    ~InstagramLink();
    InstagramLink(const InstagramLink&) = delete;
    InstagramLink& operator=(const InstagramLink&) = delete;

    // Observable state; only the link sets it.
    Observed<IGConnection> connection;
    Observed<bool> hasLoadedStatus{false};
    Observed<bool> busy{false};
    Observed<std::optional<std::string>> lastError;
    Observed<std::optional<std::string>> progress;
    Observed<std::int64_t> statusRevision{0};

    bool disconnecting() const { return disconnecting_; }
    const Clock& clock() const { return clock_; }
    // `connection.readyForInbox` on the link's clock.
    bool ready() const { return connection.get().readyForInbox(clock_); }

    // Whether the last applied status says connected; safe from any thread
    // (the pull loop and typing read it off the main thread).
    bool connectedNow() const { return connectedNow_.load(); }

    // Reads the status; `done` gets `connection` as it stands when the read
    // has been handled, whether or not it succeeded.
    void refresh(std::function<void(const IGConnection&)> done = {});
    // Starts the login flow unless one is running.
    void connect();
    // Stops the login flow and invalidates the status reads in flight.
    void cancel();
    // Disconnects the account; the outcome shows in the state and the
    // notification. `done` runs when it has finished.
    void disconnect(std::function<void()> done = {});
    // GET "/ig/history" (resume false) or POST "/ig/history" with `{}`.
    // Changes nothing of the link.
    void history(bool resume, ReplyHandler done);

    // Tests: waits until the requests started so far have finished on the
    // worker (their outcomes may still wait in the main-thread queue).
    void settle();

private:
    struct Flow;

    std::optional<HttpRequest> request(const std::string& path, const std::string& method, bool withBody,
                                       std::optional<IGLinkError>& refused) const;
    // Sends `path` on the worker; `done` runs on the main thread.
    void send(const std::string& path, const std::string& method, bool withBody, ReplyHandler done);
    Reply exchange(const HttpRequest& request) const;
    void applyStatus(const IGConnection& status);
    void adoptOwnerFace(const IGConnection& status);
    void pollLogin(std::shared_ptr<Flow> flow);
    void endFlow(const std::shared_ptr<Flow>& flow);
    DelayScheduler& scheduler() const;

    Options options_;
    const Clock& clock_;
    std::unique_ptr<SerialQueue> worker_;
    std::unique_ptr<SerialQueue> faces_;
    std::shared_ptr<Flow> flow_;
    bool disconnecting_ = false;
    bool adoptingFace_ = false;  // one download at a time
    std::atomic<bool> connectedNow_{false};
    PostGuard guard_;
};

}  // namespace tavik
