#include "core/account/native_security_model.h"

#include "core/account/apple_web_auth.h"
#include "core/account/native_security_error.h"
#include "core/net/json_fields.h"
#include "core/util/utf8.h"

#include <nlohmann/json.hpp>

namespace tavik {

using nlohmann::json;

struct NativeSecurityModel::Fields {
    Page page = Page::overview;
    bool busy = false;
    std::optional<std::string> note;
    json status = json::object();
    json setup = json::object();
    std::vector<std::string> codes;
    std::string code;
    bool saved = false;
    std::string method = "passkey";
    json verificationMethods = json::object();
    std::optional<std::string> pending;
    bool verifyingReauthentication = false;
    std::optional<std::string> pendingEnrollment;
    bool closed = false;

    bool operator==(const Fields&) const = default;

    bool flag(const char* key) const { return boolField(status, key).value_or(false); }
    bool canClose() const { return !busy && (page != Page::recovery || saved); }
};

namespace {

constexpr const char* kNoSession = "Sign in again to continue.";
constexpr const char* kCallFailed = "Verification could not finish. Please try again.";
constexpr const char* kSaveCodes = "Save your recovery codes before continuing.";
constexpr const char* kPasskeyAgain = "Start passkey setup again.";
constexpr const char* kProtected = "Your account is protected. Other devices may ask you to sign in again.";
constexpr const char* kNoPending = "Sign in again to get a new verification request.";
constexpr const char* kNoPasskeyOptions = "Use your authenticator or a recovery code.";
constexpr const char* kVerifyFailed = "Verification did not finish. Try again.";
constexpr const char* kWrongAccount = "Use the Apple ID or email already connected to this Tavik account.";
constexpr const char* kConfirmed = "Identity confirmed. You can now update your security settings.";
constexpr const char* kNoEmail = "Close this screen and sign in again.";
constexpr const char* kEmailFailed = "The email could not be sent. Try again.";

bool succeeded(const json& answer) { return boolField(answer, "ok") == true; }

json objectAt(const json& object, const char* key) {
    auto it = object.is_object() ? object.find(key) : object.end();
    return it != object.end() && it->is_object() ? *it : json::object();
}

std::vector<std::string> texts(const json& object, const char* key) {
    std::vector<std::string> out;
    auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end() || !it->is_array()) return out;
    for (const auto& v : *it)
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

std::string describeFailure(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->message();
    return e.what();
}

}  // namespace

std::string securityCredentialID(const json& entry) { return textField(entry, "id").value_or(""); }

const char* NativeSecurityModel::pageName(Page page) {
    switch (page) {
        case Page::overview:
            return "overview";
        case Page::enroll:
            return "enroll";
        case Page::verify:
            return "verify";
        case Page::recovery:
            return "recovery";
        case Page::reauthenticate:
            return "reauthenticate";
        case Page::emailCode:
            return "emailCode";
    }
    return "overview";
}

NativeSecurityModel::NativeSecurityModel(std::optional<std::string> session, std::optional<std::string> pending,
                                         bool offer, Post post,
                                         std::shared_ptr<NativeSecurityAuthorization> authorization,
                                         Completion completion, AppleProof apple)
    : session_(std::move(session)),
      offer_(offer),
      isSignIn_(pending.has_value()),
      post_(std::move(post)),
      authorization_(std::move(authorization)),
      completion_(std::move(completion)),
      apple_(std::move(apple)),
      fields_(std::make_unique<Fields>()) {
    fields_->pending = std::move(pending);
    if (fields_->pending) fields_->page = Page::verify;
}

NativeSecurityModel::~NativeSecurityModel() {
    stop_.request_stop();
    if (authorization_) authorization_->cancel();
    queue_.sync([] {});  // the operation in flight ends before the fields go
}

template <typename T>
T NativeSecurityModel::read(const std::function<T(const Fields&)>& get) const {
    std::lock_guard lock(mutex_);
    return get(*fields_);
}

void NativeSecurityModel::update(const std::function<void(Fields&)>& change) {
    std::lock_guard lock(mutex_);
    Fields before = *fields_;
    change(*fields_);
    if (before == *fields_ || notifyQueued_) return;
    notifyQueued_ = true;
    // Queued under the lock: whoever sees the new state, sees it after the
    // notice is on its way.
    MainThread::post(guard_, [this] {
        {
            std::lock_guard lock(mutex_);
            notifyQueued_ = false;
        }
        observers_.notify();
    });
}

Subscription NativeSecurityModel::observe(std::function<void()> changed) { return observers_.add(std::move(changed)); }

// Observed values.
NativeSecurityModel::Page NativeSecurityModel::page() const {
    return read<Page>([](const Fields& f) { return f.page; });
}
bool NativeSecurityModel::busy() const {
    return read<bool>([](const Fields& f) { return f.busy; });
}
std::optional<std::string> NativeSecurityModel::note() const {
    return read<std::optional<std::string>>([](const Fields& f) { return f.note; });
}
json NativeSecurityModel::status() const {
    return read<json>([](const Fields& f) { return f.status; });
}
json NativeSecurityModel::setup() const {
    return read<json>([](const Fields& f) { return f.setup; });
}
std::vector<std::string> NativeSecurityModel::codes() const {
    return read<std::vector<std::string>>([](const Fields& f) { return f.codes; });
}
std::string NativeSecurityModel::code() const {
    return read<std::string>([](const Fields& f) { return f.code; });
}
bool NativeSecurityModel::saved() const {
    return read<bool>([](const Fields& f) { return f.saved; });
}
std::string NativeSecurityModel::method() const {
    return read<std::string>([](const Fields& f) { return f.method; });
}
json NativeSecurityModel::verificationMethods() const {
    return read<json>([](const Fields& f) { return f.verificationMethods; });
}
std::optional<std::string> NativeSecurityModel::pending() const {
    return read<std::optional<std::string>>([](const Fields& f) { return f.pending; });
}
bool NativeSecurityModel::verifyingReauthentication() const {
    return read<bool>([](const Fields& f) { return f.verifyingReauthentication; });
}
std::optional<std::string> NativeSecurityModel::pendingEnrollment() const {
    return read<std::optional<std::string>>([](const Fields& f) { return f.pendingEnrollment; });
}
bool NativeSecurityModel::closed() const {
    return read<bool>([](const Fields& f) { return f.closed; });
}

// Derived values.
bool NativeSecurityModel::enabled() const {
    return read<bool>([](const Fields& f) { return f.flag("enabled"); });
}
bool NativeSecurityModel::available() const {
    return read<bool>([](const Fields& f) { return f.flag("available"); });
}
std::string NativeSecurityModel::email() const {
    return read<std::string>([](const Fields& f) { return textField(f.status, "email").value_or(""); });
}
json NativeSecurityModel::keys() const {
    return read<json>([](const Fields& f) {
        json list = json::array();
        auto it = f.status.find("passkeys");
        if (it != f.status.end() && it->is_array()) {
            for (const auto& entry : *it)
                if (entry.is_object()) list.push_back(entry);
        }
        return list;
    });
}
bool NativeSecurityModel::canClose() const {
    return read<bool>([](const Fields& f) { return f.canClose(); });
}
std::vector<NativeSecurityModel::Passkey> NativeSecurityModel::passkeys() const {
    std::vector<Passkey> rows;
    for (const auto& entry : keys()) {
        rows.push_back(
            {securityCredentialID(entry), textField(entry, "id"), textField(entry, "name").value_or("Passkey")});
    }
    return rows;
}
bool NativeSecurityModel::authenticatorConnected() const {
    return read<bool>([](const Fields& f) { return f.flag("authenticator"); });
}
long long NativeSecurityModel::recoveryRemaining() const {
    return read<long long>([](const Fields& f) { return integerField(f.status, "recoveryRemaining").value_or(0); });
}
bool NativeSecurityModel::signsInWithApple() const {
    return read<bool>([](const Fields& f) { return textField(f.status, "signInMethod") == "apple"; });
}
std::string NativeSecurityModel::setupSecret() const {
    return read<std::string>([](const Fields& f) { return textField(f.setup, "secret").value_or(""); });
}
bool NativeSecurityModel::allows(const std::string& kind) const {
    return read<bool>([&](const Fields& f) { return boolField(f.verificationMethods, kind.c_str()).value_or(false); });
}

std::string NativeSecurityModel::shareText(const std::vector<std::string>& codes) {
    std::string text = "Tavik recovery codes\nKeep these private. Each code works once.\n\n";
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (i > 0) text += '\n';
        text += codes[i];
    }
    return text;
}

void NativeSecurityModel::setCode(const std::string& code) {
    update([&](Fields& f) { f.code = code; });
}
void NativeSecurityModel::setSaved(bool saved) {
    update([&](Fields& f) { f.saved = saved; });
}
void NativeSecurityModel::backToReauthentication() {
    update([](Fields& f) {
        f.page = Page::reauthenticate;
        f.code.clear();
    });
}

void NativeSecurityModel::run(Operation operation) {
    bool started = false;
    update([&](Fields& f) {
        if (f.busy || f.closed) return;
        f.busy = true;
        f.note.reset();
        started = true;
    });
    if (!started) return;
    queue_.async([this, operation = std::move(operation)] {
        std::optional<std::string> failure;
        try {
            operation(*this);
        } catch (const std::exception& e) {
            failure = SecurityCancellation::is(e) ? std::string(kCanceledNote) : describeFailure(e);
        }
        if (failure && *failure == kReauthenticationRequired) {
            clearPrivateState();
            update([](Fields& f) {
                f.page = Page::reauthenticate;
                f.note = kReauthenticateNote;
            });
        } else if (failure) {
            update([&](Fields& f) { f.note = *failure; });
        }
        update([](Fields& f) { f.busy = false; });
    });
}

json NativeSecurityModel::call(const std::string& operation, const json& body) {
    if (!session_) throw NativeSecurityError(kNoSession);
    json sent = body.is_object() ? body : json::object();
    sent["session"] = *session_;
    auto answer = post_("/auth/security/" + operation, sent);
    if (succeeded(answer)) return answer;
    throw NativeSecurityError(textField(answer, "error").value_or(kCallFailed));
}

void NativeSecurityModel::load() {
    auto pending = this->pending();
    if (!pending) {
        refresh();
        return;
    }
    auto answer = post_("/auth/security/challenge/options", {{"pending", *pending}});
    update([&](Fields& f) { f.verificationMethods = objectAt(answer, "methods"); });
}

void NativeSecurityModel::refresh() {
    auto answer = call("status", json::object());
    update([&](Fields& f) {
        f.status = answer;
        f.page = Page::overview;
    });
}

void NativeSecurityModel::begin(const std::string& kind) {
    bool refused = false;
    update([&](Fields& f) {
        f.method = kind;
        f.pendingEnrollment = kind;
        if (boolField(f.status, "requiresReauthentication") == true) {
            f.page = Page::reauthenticate;
            refused = true;
        }
    });
    if (refused) return;
    auto answer = call("enroll/start", {{"method", kind}});
    update([&](Fields& f) {
        f.setup = answer;
        f.codes = texts(answer, "recoveryCodes");
        f.code.clear();
        f.saved = false;
        f.page = Page::enroll;
    });
}

void NativeSecurityModel::enroll() {
    Fields now = read<Fields>([](const Fields& f) { return f; });
    auto setupId = textField(now.setup, "setup");
    if (!setupId || (!now.codes.empty() && !now.saved)) throw NativeSecurityError(kSaveCodes);
    json body{{"setup", *setupId}, {"recoverySaved", now.saved || now.codes.empty()}, {"name", "Tavik passkey"}};
    if (now.method == "passkey") {
        auto options = now.setup.find("options");
        if (options == now.setup.end() || !options->is_object()) throw NativeSecurityError(kPasskeyAgain);
        body["response"] = authorization_->registerPasskey(*options);
    } else {
        body["code"] = utf8::trimmed(now.code);
    }
    call("enroll/finish", body);
    update([](Fields& f) { f.pendingEnrollment.reset(); });
    clearPrivateState();
    refresh();
    update([](Fields& f) { f.note = kProtected; });
}

void NativeSecurityModel::verify(const std::string& kind) {
    auto pending = this->pending();
    if (!pending) throw NativeSecurityError(kNoPending);
    json body{{"pending", *pending}, {"method", kind}};
    if (kind == "passkey") {
        auto challenge = post_("/auth/security/challenge/options", {{"pending", *pending}});
        auto options = challenge.find("options");
        if (options == challenge.end() || !options->is_object()) throw NativeSecurityError(kNoPasskeyOptions);
        body["response"] = authorization_->assertCredential(*options);
    } else {
        body["code"] = utf8::trimmed(code());
    }
    auto answer = post_("/auth/security/challenge/verify", body);
    if (!succeeded(answer) || !textField(answer, "session")) {
        throw NativeSecurityError(textField(answer, "error").value_or(kVerifyFailed));
    }
    if (verifyingReauthentication()) {
        update([](Fields& f) {
            f.pending.reset();
            f.verifyingReauthentication = false;
        });
        acceptProof(answer);
        return;
    }
    update([](Fields& f) { f.closed = true; });
    clearPrivateState();
    finish(answer);
}

void NativeSecurityModel::acceptProof(const json& answer) {
    if (boolField(answer, "cancelled") == true) throw SecurityCancellation();
    auto heldFor = textField(answer, "pending");
    if (boolField(answer, "mfaRequired") == true && heldFor) {
        update([&](Fields& f) {
            f.pending = *heldFor;
            f.verifyingReauthentication = true;
            f.code.clear();
            f.page = Page::verify;
        });
        load();
        return;
    }
    auto proof = textField(answer, "session");
    if (!succeeded(answer) || !proof) throw NativeSecurityError(kWrongAccount);
    call("reauthenticate", {{"proofSession", *proof}});
    clearPrivateState();
    refresh();
    if (auto kind = pendingEnrollment()) {
        begin(*kind);
        update([&](Fields& f) {
            f.note = "Identity confirmed. Finish setting up your " +
                     std::string(*kind == "passkey" ? "passkey" : "authenticator") + " below.";
        });
    } else {
        update([](Fields& f) { f.note = kConfirmed; });
    }
}

void NativeSecurityModel::back() {
    update([](Fields& f) { f.pendingEnrollment.reset(); });
    clearPrivateState();
    update([](Fields& f) { f.verifyingReauthentication = false; });
    refresh();
}

void NativeSecurityModel::replaceCodes() {
    auto answer = call("recovery/replace", json::object());
    update([&](Fields& f) {
        f.codes = texts(answer, "recoveryCodes");
        f.saved = false;
        f.page = Page::recovery;
    });
}

void NativeSecurityModel::remove(const std::string& id) {
    call("factor/remove", {{"id", id}});
    refresh();
}

void NativeSecurityModel::disable() {
    call("disable", {{"confirm", "disable"}});
    refresh();
}

void NativeSecurityModel::appleReauthenticate() {
    auto token = stop_.get_token();
    auto answer = apple_ ? apple_(post_, token) : AppleWebAuth::run(std::nullopt, post_, {}, token);
    acceptProof(answer);
}

void NativeSecurityModel::sendEmailCode() {
    const auto address = email();
    if (address.empty()) throw NativeSecurityError(kNoEmail);
    auto answer = post_("/auth/start", {{"email", address}});
    if (!succeeded(answer)) throw NativeSecurityError(textField(answer, "error").value_or(kEmailFailed));
    update([](Fields& f) {
        f.code.clear();
        f.page = Page::emailCode;
    });
}

void NativeSecurityModel::verifyEmailCode() {
    auto answer = post_("/auth/verify", {{"email", email()}, {"code", utf8::trimmed(code())}});
    acceptProof(answer);
}

void NativeSecurityModel::close() {
    bool closing = false;
    update([&](Fields& f) {
        if (!f.canClose() || f.closed) return;
        f.closed = true;
        f.pendingEnrollment.reset();
        closing = true;
    });
    if (!closing) return;
    clearPrivateState();
    finish(std::nullopt);
}

void NativeSecurityModel::clearPrivateState() {
    update([](Fields& f) {
        f.setup = json::object();
        f.codes.clear();
        f.code.clear();
        f.saved = false;
        f.pending.reset();
    });
}

void NativeSecurityModel::finish(const std::optional<json>& result) {
    if (completion_) completion_(result);
}

}  // namespace tavik
