#include "core/gateway/account_role.h"

#include "core/store/workspace_access.h"
#include "core/util/utf8.h"

#include <locale.h>
#include <clocale>
#include <cwctype>

namespace tavik {
namespace {

bool hasTeam(const AccountCredential& c) { return c.team && !c.team->empty(); }

// The C.UTF-8 locale carries the Unicode case tables whatever the user's own
// locale is; ASCII folding stands in when it is missing.
locale_t caseLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

std::string unicodeLower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const locale_t locale = caseLocale();
    for (char32_t c : utf8::decode(text)) {
        char32_t lower = c;
        if (locale) {
            lower = static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
        } else if (c >= U'A' && c <= U'Z') {
            lower = c - U'A' + U'a';
        }
        utf8::append(out, lower);
    }
    return out;
}

std::string AccountRole::accessIdentity(const std::optional<AccountCredential>& credential) {
    if (!credential) return "|";
    auto email = unicodeLower(credential->email);
    // A team value that is present but empty still names the workspace.
    return (credential->team ? unicodeLower(*credential->team) : email) + "|" + email;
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
