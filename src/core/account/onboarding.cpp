#include "core/account/onboarding.h"

#include "core/account/account.h"
#include "core/store/data_store.h"
#include "core/store/workspace_storage.h"

namespace tavik {

bool Onboarding::needed(const std::optional<SavedSession>& session) {
    if (!session) return true;
    return needed(session, DataStore::workspaceEmail());
}

bool Onboarding::needed(const std::optional<SavedSession>& session, const std::optional<std::string>& workspaceEmail) {
    if (!session) return true;
    return !WorkspaceStorage::matchesSession(workspaceEmail, session->email);
}

bool Onboarding::neededAtLaunch() { return needed(Account::load()); }

}  // namespace tavik
