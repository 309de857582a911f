#include "core/account/account.h"

#include "core/account/account_collaborators.h"
#include "core/account/account_credential_store.h"
#include "core/account/account_post.h"
#include "core/account/account_session.h"
#include "core/account/onboarding_flow_model.h"
#include "core/account/session_generation.h"
#include "core/gateway/gateway_address.h"
#include "core/health/product_telemetry.h"
#include "core/health/test_mode.h"
#include "core/net/json_fields.h"
#include "core/store/data_store.h"
#include "core/store/secrets.h"
#include "core/store/workspace_storage.h"
#include "core/util/ascii.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

constexpr const char* kChanged = "Your sign-in changed. Please try again.";
constexpr const char* kAccountChanged = "Your account changed. Sign in again.";
constexpr const char* kSetUpFailed = "Tavik couldn't set up your account on this computer. Sign in again.";
constexpr const char* kSignedInHere = "You're signed in on this computer.";

std::atomic<bool> gSessionClosed{false};

SerialQueue& analyticsQueue() {
    static SerialQueue queue("tavik.account.analytics");
    return queue;
}

std::string describe(const std::exception& e) { return e.what(); }

}  // namespace

Account::Account() : Account(Options{}) {}

Account::Account(Options options) : options_(std::move(options)), generation_(SessionGeneration::shared().current()) {
    if (!options_.clock) options_.clock = &Clock::system();
    if (!options_.workspaceEmail) options_.workspaceEmail = [] { return DataStore::workspaceEmail(); };
    if (!options_.relaunch) options_.relaunch = [] { AccountSession::relaunch(); };
    if (!options_.restoreNeeded) options_.restoreNeeded = [] { return Restore::needed(); };
    if (!options_.restoreRun) {
        options_.restoreRun = [](bool relaunch, const Restore::Progress& progress) {
            return Restore::run(relaunch, progress);
        };
    }
    if (!options_.connectAnalytics) {
        options_.connectAnalytics = [](const std::string& session, const std::string& base) {
            ProductTelemetry::shared().connect(session, base, TestMode::shared().on());
        };
    }
    state_.session = load();
}

Account::~Account() {
    stop_.request_stop();
    queue_.stop();
}

std::optional<Account::Session> Account::load() { return SavedSession::load(legacyURL()); }

std::filesystem::path Account::legacyURL() { return DataStore::nativeDir() / SavedSession::kLegacyFile; }

bool Account::sessionClosed() { return gSessionClosed.load(); }
void Account::resetClosedForTesting() { gSessionClosed = false; }
void Account::closeSession() { gSessionClosed = true; }

Account::State Account::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

Subscription Account::observe(std::function<void()> changed) { return observers_.add(std::move(changed)); }

void Account::start(std::function<void(Account&)> operation, std::function<void()> done) {
    queue_.async([this, operation = std::move(operation), done = std::move(done)] {
        operation(*this);
        if (done) MainThread::post(guard_, done);
    });
}

nlohmann::json Account::post(const std::string& path, const nlohmann::json& body) {
    return AccountPost::post(path, body, stop_.get_token());
}

bool Account::isCurrentSession() const { return SessionGeneration::shared().contains(generation_); }

void Account::update(const std::function<void(State&)>& change) {
    bool moved = false;
    {
        std::lock_guard lock(mutex_);
        State before = state_;
        change(state_);
        moved = !(before == state_);
    }
    if (moved) MainThread::post(guard_, [this] { observers_.notify(); });
}

bool Account::begin(bool refuseWhileBusy) {
    bool began = false;
    update([&](State& s) {
        if (refuseWhileBusy && s.busy) return;
        s.busy = true;
        s.note.reset();
        began = true;
    });
    return began;
}

void Account::end() {
    update([](State& s) { s.busy = false; });
}

void Account::setNote(std::optional<std::string> note) {
    update([&](State& s) { s.note = std::move(note); });
}

void Account::save(const std::optional<Session>& session) {
    // A session for an account state that no longer exists is dropped; the
    // caller's own note explains it.
    if (session && (!isCurrentSession() || sessionClosed())) return;
    update([&](State& s) { s.session = session; });

    std::error_code ignored;
    std::filesystem::remove(legacyURL(), ignored);
    if (session) {
        Secrets::store(session->encode(), SavedSession::kSessionItem);
    } else {
        Secrets::remove(SavedSession::kSessionItem);
    }

    // Product analytics connect later, once the session is stored, and only
    // while it is still the saved one. The connection blocks, so it runs on
    // a queue of its own rather than the main thread.
    const auto base = GatewayAddress::base();
    if (session && GatewayAddress::isValidUrl(base)) {
        analyticsQueue().async([generation = generation_, id = session->id, base, connect = options_.connectAnalytics] {
            if (!SessionGeneration::shared().contains(generation) || sessionClosed()) return;
            auto saved = load();
            if (saved && saved->id == id) connect(id, base);
        });
    }
}

bool Account::sendCode(const std::string& email) {
    begin();
    try {
        post("/auth/start", {{"email", email}});
    } catch (const std::exception& e) {
        setNote(describe(e));
        end();
        return false;
    }
    update([](State& s) {
        s.codeSent = true;
        s.note = "If that address has an account, a code is on its way.";
        s.busy = false;
    });
    return true;
}

void Account::verify(const std::string& email, const std::string& code, bool deferAccess) {
    begin();
    nlohmann::json body{{"email", email}, {"code", code}};
    if (auto link = state().pendingAppleLink) body["appleLink"] = *link;
    nlohmann::json answer;
    try {
        answer = post("/auth/verify", body);
    } catch (const std::exception& e) {
        setNote(describe(e));
        end();
        return;
    }
    if (adopt(answer, email, deferAccess) && boolField(answer, "appleLinked") == true) {
        update([](State& s) {
            s.pendingAppleLink.reset();
            s.appleLinked = true;
        });
    }
    end();
}

std::optional<nlohmann::json> Account::wayIn(const std::function<nlohmann::json()>& way) {
    try {
        auto answer = way();
        if (boolField(answer, "cancelled") == true) return std::nullopt;
        return answer;
    } catch (const std::exception& e) {
        setNote(describe(e));
        return std::nullopt;
    }
}

bool Account::signInWithGoogle(bool deferAccess) {
    begin();
    auto answer = wayIn([this] {
        return AccountCollaborators::current().googleSignIn(
            [this](const std::string& path, const nlohmann::json& body) { return post(path, body); });
    });
    if (!answer) {
        end();
        return false;
    }
    update([](State& s) { s.pendingAppleLink.reset(); });
    const bool adopted = adopt(*answer, "", deferAccess);
    end();
    return adopted;
}

bool Account::signInWithApple(bool deferAccess) {
    begin();
    auto answer = wayIn([this] {
        return AppleWebAuth::run(
            std::nullopt, [this](const std::string& path, const nlohmann::json& body) { return post(path, body); },
            options_.applePause, stop_.get_token());
    });
    if (!answer) {
        end();
        return false;
    }
    auto link = textField(*answer, "link");
    if (boolField(*answer, "needsEmail") == true && link) {
        update([&](State& s) {
            s.pendingAppleLink = *link;
            s.note =
                "Apple kept your email private. Enter your Tavik account's email address once; after that, "
                "Sign in with Apple opens your account directly.";
        });
        end();
        return false;
    }
    const bool adopted = adopt(*answer, "", deferAccess);
    if (adopted) update([](State& s) { s.appleLinked = true; });
    end();
    return adopted;
}

void Account::linkApple() {
    auto session = state().session;
    if (!session) {
        setNote("Sign in first.");
        return;
    }
    begin();
    try {
        auto answer = AppleWebAuth::run(
            session->id, [this](const std::string& path, const nlohmann::json& body) { return post(path, body); },
            options_.applePause, stop_.get_token());
        if (boolField(answer, "cancelled") == true) {
            // Nothing more: the user stopped.
        } else if (boolField(answer, "linked") == true) {
            update([](State& s) {
                s.appleLinked = true;
                s.note = "Apple ID linked. Sign in with Apple on this Mac or your iPhone opens this account.";
            });
        } else {
            setNote(textField(answer, "error").value_or("Apple sign-in did not finish."));
        }
    } catch (const std::exception& e) {
        setNote(describe(e));
    }
    end();
}

void Account::refreshAppleLinked() {
    auto session = state().session;
    if (!session) return;
    try {
        auto answer = post("/auth/apple/linked", {{"session", session->id}});
        if (boolField(answer, "ok") == true) {
            update([&](State& s) { s.appleLinked = boolField(answer, "linked"); });
        }
    } catch (const std::exception&) {
        // A failed refresh changes nothing.
    }
}

void Account::manageSecurity() {
    auto session = state().session;
    if (!session || !begin(true)) return;
    try {
        AccountCollaborators::current().manageSecurity(
            session->id, [this](const std::string& path, const nlohmann::json& body) { return post(path, body); });
    } catch (const std::exception& e) {
        setNote(describe(e));
    }
    end();
}

bool Account::adopt(const nlohmann::json& given, const std::string& email, bool deferAccess) {
    auto hooks = AccountCollaborators::current();
    const AccountCollaborators::Post bound = [this](const std::string& path, const nlohmann::json& body) {
        return post(path, body);
    };
    nlohmann::json answer;
    try {
        answer = hooks.completeSecurity(given, bound);
        answer = hooks.offerProtection(answer, bound);
    } catch (const std::exception& e) {
        setNote(describe(e));
        return false;
    }

    auto id = textField(answer, "session");
    auto account = textField(answer, "account");
    if (boolField(answer, "ok") != true || !id || !account) {
        setNote(textField(answer, "error").value_or("that code did not work"));
        return false;
    }
    if (!isCurrentSession()) {
        setNote(kChanged);
        return false;
    }
    const std::string chosen = !email.empty() ? email : textField(answer, "email").value_or("");
    if (!OnboardingFlowModel::validEmail(chosen)) {
        setNote("We couldn’t confirm your account email.");
        return false;
    }

    gSessionClosed = false;
    const bool opening = !WorkspaceStorage::matchesSession(options_.workspaceEmail(), chosen);
    update([&](State& s) { s.openingWorkspace = opening; });

    Session session;
    session.id = *id;
    session.account = *account;
    session.email = chosen;
    session.contactEmail = textField(answer, "contactEmail");
    session.at = options_.clock->now();
    save(session);
    Secrets::store(asciiLower(chosen), SavedSession::kIdentityItem);
    update([](State& s) { s.codeSent = false; });

    if (opening) {
        hooks.cancelDailyBrief();
        closeSession();
        AccountCredentialStore::erase();
        setNote("Opening your workspace…");
        options_.relaunch();
        return true;
    }
    if (deferAccess) {
        setNote("Email verified.");
        return true;
    }
    auto message = install(textField(answer, AccountCredentialStore::kTokenKey).value_or(""), answer);
    setNote(message.value_or(kSignedInHere));
    return true;
}

std::optional<std::string> Account::install(const std::string& token, const nlohmann::json& answer) {
    auto stillHere = [this] { return isCurrentSession() && !sessionClosed() && state().session.has_value(); };
    if (!stillHere()) return kAccountChanged;
    const auto session = *state().session;
    auto saved = load();
    if (!saved || saved->id != session.id) return kAccountChanged;

    auto stored = AccountCredentialStore::read();
    if (stored && !token.empty() && stored->token == token) {
        AccountCredentialStore::refresh(answer, session.email);
        return std::nullopt;
    }
    try {
        AccountCredentialStore::establish(token, answer, session.email);
    } catch (const std::exception& e) {
        std::string text = e.what();
        return text.empty() ? std::string(kSetUpFailed) : text;
    }
    if (!stillHere()) return kAccountChanged;

    if (!options_.restoreNeeded()) return std::nullopt;
    setNote("Bringing your Tavik over…");
    auto outcome = options_.restoreRun(true, [this](const std::string& text) { setNote(text); });
    if (outcome.status == "restored") return std::nullopt;
    return "Signed in, but the restore stopped: " + outcome.status +
           ". Settings → Bring everything from the server tries again.";
}

}  // namespace tavik
