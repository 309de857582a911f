#include "core/account/account_startup.h"

#include "core/account/account.h"
#include "core/account/account_credential_store.h"
#include "core/gateway/mac_ai_usage_client.h"
#include "core/store/data_store.h"
#include "core/store/secrets.h"

namespace tavik {

void AccountStartup::wire() {
    AccountCredentialStore::install();
    MacAIUsageClient::installSessionCheck([] { return Account::load().has_value(); });
    // The keyring session alone: the legacy session file lies inside the
    // folder these e-mails choose, so it cannot be read before the choice.
    DataStore::setEmailSource([] {
        auto saved = SavedSession::fromKeyring();
        return DataStore::Emails{saved ? std::optional(saved->email) : std::nullopt,
                                 Secrets::read(SavedSession::kIdentityItem)};
    });
}

}  // namespace tavik
