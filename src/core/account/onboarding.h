#pragma once
// Whether the onboarding flow, not the workspace, follows the launch: when
// nobody is signed in, or when the workspace this process opened belongs to
// someone other than the saved session's account.
#include "core/account/saved_session.h"

#include <optional>
#include <string>

namespace tavik {

class Onboarding {
public:
    // No session: true. Otherwise true when the storage e-mail of the
    // opened workspace (`DataStore::workspaceEmail()`) or of the session is
    // missing, or the two differ. Whether the account's onboarding steps are
    // still pending is not asked yet: the flow that records them does not
    // exist, so an account counts as onboarded once its workspace matches.
    static bool needed(const std::optional<SavedSession>& session);
    // The same with the opened workspace's storage e-mail given.
    static bool needed(const std::optional<SavedSession>& session, const std::optional<std::string>& workspaceEmail);
    // `needed` for the saved session (`Account::load()`); reads the keyring.
    static bool neededAtLaunch();
};

}  // namespace tavik
