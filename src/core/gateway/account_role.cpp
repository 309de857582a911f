#include "core/gateway/account_role.h"

#include "core/store/workspace_access.h"
#include "core/util/utf8.h"

namespace tavik {
namespace {

bool hasTeam(const AccountCredential& c) { return c.team && !c.team->empty(); }

}  // namespace

std::string AccountRole::accessIdentity(const std::optional<AccountCredential>& credential) {
    if (!credential) return "|";
    auto email = utf8::lower(credential->email);
    // A team value that is present but empty still names the workspace.
    return (credential->team ? utf8::lower(*credential->team) : email) + "|" + email;
}

std::string AccountRole::role(const CredentialReading& reading) {
    if (reading.state == CredentialState::unreadable) return kUnverified;
    const auto& credential = reading.credential;
    if (!credential || !hasTeam(*credential)) return "owner";
    return WorkspaceAccess::role(credential->role.value_or("setter"), accessIdentity(credential));
}

std::string AccountRole::role() { return role(AccountCredential::read()); }

std::string AccountRole::accessIdentity() { return accessIdentity(AccountCredential::read().credential); }

}  // namespace tavik
