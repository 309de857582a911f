#include "core/team/team_startup.h"

#include "core/account/account_credential_store.h"
#include "core/gateway/account_credential.h"
#include "core/sync/os_mirror.h"
#include "core/team/team_store.h"

namespace tavik {

void TeamStartup::installKeyringCheck() {
    AccountCredential::installUnreadableCheck(
        [] { return AccountCredential::keyringItemUnreadable(AccountCredentialStore::kItem); });
}

void TeamStartup::wire() {
    installKeyringCheck();
    TeamStore::shared().followMirror(OSMirror::shared());
}

}  // namespace tavik
