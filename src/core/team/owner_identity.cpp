#include "core/team/owner_identity.h"

#include "core/gateway/account_role.h"
#include "core/platform/preferences.h"
#include "core/team/team_text.h"
#include "core/util/utf8.h"

namespace tavik {

std::string OwnerIdentity::founderEmail() {
    return utf8::lower(utf8::trimmed(Preferences::standard().string(kEmailKey).value_or(""), false));
}

std::string OwnerIdentity::founderName() {
    return utf8::trimmed(Preferences::standard().string(kNameKey).value_or(""));
}

bool OwnerIdentity::isFounder() {
    auto founder = founderEmail();
    if (founder.empty()) return false;
    auto credential = AccountCredential::current();
    if (!credential || !credential->owner) return false;
    return utf8::lower(utf8::trimmed(credential->email, false)) == founder;
}

}  // namespace tavik
