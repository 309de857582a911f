#pragma once
// The founder of the product's own workspace: an e-mail and a display name
// kept as preferences ("tavik.team.founderEmail", "tavik.team.founderName"),
// empty unless configured. The founder's owner row is named with the founder
// name, and the founder's invitations name the founder as inviter.
#include <string>

namespace tavik {

class OwnerIdentity {
public:
    static constexpr const char* kEmailKey = "tavik.team.founderEmail";
    static constexpr const char* kNameKey = "tavik.team.founderName";

    static std::string founderEmail();
    static std::string founderName();

    // An account is signed in, owns its workspace, and its e-mail (trimmed of
    // spaces, lower-cased) is the configured founder e-mail. Never true while
    // no founder e-mail is configured.
    static bool isFounder();
};

}  // namespace tavik
