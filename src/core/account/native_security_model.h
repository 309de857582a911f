#pragma once
// The state and the operations of the account security sheet: the page it
// shows, the server's security status, an enrolment in progress, recovery
// codes, the typed code, the one note for the user; enrolling a passkey or an
// authenticator, replacing recovery codes, removing a method, turning two-step
// verification off, finishing a sign-in the server holds for a second factor,
// and the recent identity check the server asks for before a security change.
//
// Threads: the post function blocks, so the operations block too. The sheet
// starts them through `run`, which runs one at a time on the model's own
// worker and drops requests while one runs or after the sheet ended; tests
// may call them directly from any thread but the main one. The state sits
// under one lock and may be read from any thread; observers are told on the
// main thread. `close` and the bindings may be called from any thread.
#include "core/account/native_security_authorization.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace tavik {

// The identity of a passkey entry of the status: its "id" when that is a
// text, otherwise the empty text.
std::string securityCredentialID(const nlohmann::json& entry);

class NativeSecurityModel {
public:
    enum class Page { overview, enroll, verify, recovery, reauthenticate, emailCode };
    static const char* pageName(Page page);

    using Post = std::function<nlohmann::json(const std::string& path, const nlohmann::json& body)>;
    // Called once: with the verify answer of a held sign-in, or with nothing.
    using Completion = std::function<void(const std::optional<nlohmann::json>&)>;
    using Operation = std::function<void(NativeSecurityModel&)>;

    static constexpr const char* kReauthenticationRequired = "Sign in again before changing your account security.";
    static constexpr const char* kCanceledNote = "Verification was canceled. You can try again.";
    static constexpr const char* kReauthenticateNote =
        "Confirm it’s you before changing your security settings. Your workspace stays signed in.";

    // A passkey row of the overview.
    struct Passkey {
        std::string identity;           // securityCredentialID
        std::optional<std::string> id;  // what "Remove" removes; none: cannot be removed
        std::string name;               // "Passkey" when the entry has no textual name
    };

    // `apple` runs the identity check through Sign in with Apple; empty: `AppleWebAuth::run`.
    using AppleProof = std::function<nlohmann::json(const Post& post, std::stop_token stop)>;

    NativeSecurityModel(std::optional<std::string> session, std::optional<std::string> pending, bool offer, Post post,
                        std::shared_ptr<NativeSecurityAuthorization> authorization, Completion completion,
                        AppleProof apple = {});
    // Stops a running ceremony and waits for the operation in flight.
    ~NativeSecurityModel();
    NativeSecurityModel(const NativeSecurityModel&) = delete;
    NativeSecurityModel& operator=(const NativeSecurityModel&) = delete;

    // Observed values.
    Page page() const;
    bool busy() const;
    std::optional<std::string> note() const;
    nlohmann::json status() const;
    nlohmann::json setup() const;
    std::vector<std::string> codes() const;
    std::string code() const;
    bool saved() const;
    std::string method() const;
    nlohmann::json verificationMethods() const;
    std::optional<std::string> pending() const;
    bool verifyingReauthentication() const;
    std::optional<std::string> pendingEnrollment() const;
    bool closed() const;
    // Fixed values.
    bool offer() const { return offer_; }
    const std::optional<std::string>& session() const { return session_; }
    bool isSignIn() const { return isSignIn_; }
    NativeSecurityAuthorization& authorization() { return *authorization_; }

    // Derived values.
    bool enabled() const;
    bool available() const;
    std::string email() const;
    nlohmann::json keys() const;
    bool canClose() const;
    // What the pages read of the status and set-up, typed.
    std::vector<Passkey> passkeys() const;
    bool authenticatorConnected() const;
    long long recoveryRemaining() const;
    bool signsInWithApple() const;
    std::string setupSecret() const;
    bool allows(const std::string& kind) const;  // verificationMethods[kind] is true

    // The one text recovery codes leave the program as.
    static std::string shareText(const std::vector<std::string>& codes);

    // Bindings of the code field and the saved switch.
    void setCode(const std::string& code);
    void setSaved(bool saved);
    // "Back" on the e-mail code page: to the identity check with an empty code.
    void backToReauthentication();

    [[nodiscard]] Subscription observe(std::function<void()> changed);

    // The guarded runner every control uses.
    void run(Operation operation);

    // Operations (blocking; through `run`).
    void load();
    void refresh();
    void begin(const std::string& kind);
    void enroll();
    void verify(const std::string& kind);
    void back();
    void replaceCodes();
    void remove(const std::string& id);
    void disable();
    void appleReauthenticate();
    void sendEmailCode();
    void verifyEmailCode();
    void close();

    // The security call: posts to "/auth/security/<operation>" with "session" added.
    nlohmann::json call(const std::string& operation, const nlohmann::json& body);

private:
    struct Fields;
    void acceptProof(const nlohmann::json& answer);
    void clearPrivateState();
    void update(const std::function<void(Fields&)>& change);
    template <typename T>
    T read(const std::function<T(const Fields&)>& get) const;
    void finish(const std::optional<nlohmann::json>& result);

    const std::optional<std::string> session_;
    const bool offer_;
    const bool isSignIn_;
    const Post post_;
    const std::shared_ptr<NativeSecurityAuthorization> authorization_;
    const Completion completion_;
    const AppleProof apple_;

    mutable std::mutex mutex_;
    std::unique_ptr<Fields> fields_;
    bool notifyQueued_ = false;
    Subscribers<> observers_;
    PostGuard guard_;
    std::stop_source stop_;
    SerialQueue queue_{"tavik.security"};
};

}  // namespace tavik
