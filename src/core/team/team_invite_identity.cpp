#include "core/team/team_invite_identity.h"

#include "core/team/team_text.h"
#include "core/util/utf8.h"

#include <regex>

namespace tavik {

bool TeamInviteIdentity::validEmail(const std::string& email) {
    auto text = utf8::trimmed(email);
    if (utf8::decode(text).size() > 254) return false;
    static const std::regex pattern(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
    return std::regex_match(text, pattern);
}

}  // namespace tavik
