#pragma once
// The e-mail check of the invite form, repeated by the invitation itself.
#include <string>

namespace tavik {

class TeamInviteIdentity {
public:
    // Trimmed, at most 254 characters, and "something@something.something"
    // with no white space or second "@" in any part.
    static bool validEmail(const std::string& email);
};

}  // namespace tavik
