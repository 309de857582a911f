#include "core/team/owner_identity.h"

#include "core/gateway/account_role.h"
#include "core/platform/preferences.h"
#include "core/team/team_text.h"

namespace tavik {

std::string OwnerIdentity::founderEmail() {
    return unicodeLower(trimmedText(Preferences::standard().string(kEmailKey).value_or(""), false));
}

std::string OwnerIdentity::founderName() { return trimmedText(Preferences::standard().string(kNameKey).value_or("")); }

bool OwnerIdentity::isFounder() {
    auto founder = founderEmail();
    if (founder.empty()) return false;
    auto credential = AccountCredential::current();
    if (!credential || !credential->owner) return false;
    return unicodeLower(trimmedText(credential->email, false)) == founder;
}

}  // namespace tavik
