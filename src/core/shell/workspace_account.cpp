#include "core/shell/workspace_account.h"

#include "core/account/account.h"
#include "core/team/team_store.h"

namespace tavik {

std::optional<RoomAccount> WorkspaceAccount::from(const std::optional<SavedSession>& session,
                                                  const std::vector<TeamMember>& roster, const std::string& meId) {
    if (!session) return std::nullopt;
    RoomAccount account;
    for (const auto& m : roster) {
        if (m.id != meId) continue;
        account.name = m.name;
        account.avatarPath = m.avatarPath;
        break;
    }
    const std::string& email = session->email;
    if (account.name.empty()) {
        account.name = email;
    } else if (account.name != email) {
        account.subtitle = email;
    }
    if (account.name.empty()) return std::nullopt;
    return account;
}

std::optional<RoomAccount> WorkspaceAccount::current() {
    auto& team = TeamStore::shared();
    return from(Account::load(), team.members(), team.meId());
}

}  // namespace tavik
