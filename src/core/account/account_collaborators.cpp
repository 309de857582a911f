#include "core/account/account_collaborators.h"

#include "core/account/account_post.h"
#include "core/account/native_account_security.h"
#include "core/health/health_log.h"
#include "core/net/json_fields.h"
#include "core/util/error.h"
#include "core/util/locked.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

Locked<AccountCollaborators::Hooks>& installed() {
    static Locked<AccountCollaborators::Hooks> cell;
    return cell;
}

AccountCollaborators::Hooks standIns() {
    AccountCollaborators::Hooks h;
    h.googleSignIn = [](const AccountCollaborators::Post&) -> nlohmann::json {
        throw Error(AccountPost::kErrorDomain, 1, "Google sign-in isn't available in this version yet.");
    };
    h.completeSecurity = NativeAccountSecurity::completeIfNeeded;
    h.offerProtection = NativeAccountSecurity::offerProtectionIfNeeded;
    h.manageSecurity = NativeAccountSecurity::manage;
    h.stopRecording = [] {};
    h.forgetNotifications = [] {};
    h.cancelDailyBrief = [] {};
    h.presentSignIn = [] {
        HealthLog::shared().note("account", "signed out; the sign-in window is not available yet", false);
    };
    return h;
}

}  // namespace

void AccountCollaborators::install(Hooks hooks) { installed().set(std::move(hooks)); }

AccountCollaborators::Hooks AccountCollaborators::current() {
    auto h = installed().get();
    auto s = standIns();
    if (!h.googleSignIn) h.googleSignIn = s.googleSignIn;
    if (!h.completeSecurity) h.completeSecurity = s.completeSecurity;
    if (!h.offerProtection) h.offerProtection = s.offerProtection;
    if (!h.manageSecurity) h.manageSecurity = s.manageSecurity;
    if (!h.stopRecording) h.stopRecording = s.stopRecording;
    if (!h.forgetNotifications) h.forgetNotifications = s.forgetNotifications;
    if (!h.cancelDailyBrief) h.cancelDailyBrief = s.cancelDailyBrief;
    if (!h.presentSignIn) h.presentSignIn = s.presentSignIn;
    return h;
}

}  // namespace tavik
