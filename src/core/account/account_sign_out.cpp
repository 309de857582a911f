// Sign-out: the gateway's session is ended first and only then is it
// forgotten here, so a machine that cannot reach the gateway stays signed in
// rather than leaving a live session behind.
#include "core/account/account.h"

#include "core/account/account_collaborators.h"
#include "core/account/account_credential_store.h"
#include "core/account/session_generation.h"
#include "core/health/product_telemetry.h"
#include "core/store/secrets.h"
#include "core/util/ascii.h"
#include "core/util/notification_center.h"

#include <nlohmann/json.hpp>

namespace tavik {

void Account::signOut() {
    if (!isCurrentSession() || !begin(true)) return;
    auto hooks = AccountCollaborators::current();
    // No call recorder exists yet; the hook's stand-in returns at once.
    hooks.stopRecording();

    const auto session = state().session;
    if (session) {
        try {
            // No server notification registration exists yet; the stand-in
            // has nothing to withdraw.
            hooks.forgetNotifications();
            post("/auth/end", {{"session", session->id}});
        } catch (const std::exception&) {
            setNote(
                "Couldn't reach the server to end this session, so you are still signed in. Try again in a moment.");
            end();
            return;
        }
        // The workspace on this machine stays bound to the account that owned it.
        Secrets::store(asciiLower(session->email), SavedSession::kIdentityItem);
    }
    if (!Secrets::remove(SavedSession::kSessionItem)) {
        setNote("Tavik couldn't remove the saved sign-in from Keychain. Allow access and try signing out again.");
        end();
        return;
    }
    hooks.cancelDailyBrief();
    closeSession();
    SessionGeneration::shared().advance();
    ProductTelemetry::shared().stop();
    AccountCredentialStore::erase();
    save(std::nullopt);
    // The shared URL cache would be cleared here; this program keeps no HTTP
    // cache (every request goes to the network), so there is nothing to clear.
    update([](State& s) {
        s.codeSent = false;
        s.note = "Signed out. Your saved work stays private to your account.";
    });
    MainThread::post([presentSignIn = hooks.presentSignIn] {
        NotificationCenter::defaultCenter().post(kChangedNotification);
        presentSignIn();
    });
    end();
}

}  // namespace tavik
