#pragma once
// Who the signed-in account is within its team, as every reader works it out
// the same way: the current user's role and the identity the workspace access
// snapshot is held under. Read afresh from the credential at every call, from
// any thread.
//
// Role: "owner" with nobody signed in or without a team (a solo workspace);
// otherwise the credential's role ("setter" when it has none) as the access
// snapshot states it for this identity. A credential that is stored but
// cannot be read gives `kUnverified`, a role that passes no check, holds no
// slot and is granted nothing: an unreadable keyring must never make the user
// the owner.
//
// Access identity: the team (else the e-mail), "|", the e-mail, both
// lower-cased; a lone "|" without a readable credential.
#include "core/gateway/account_credential.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class AccountRole {
public:
    static constexpr const char* kUnverified = "unverified";

    static std::string role();
    static std::string accessIdentity();

    // The same rules over a given reading.
    static std::string role(const CredentialReading& reading);
    static std::string accessIdentity(const std::optional<AccountCredential>& credential);
};

}  // namespace tavik
