#pragma once
// The signed-in member as the rail's account row shows them: the roster
// member the session maps to (name, picture), with the session's e-mail as
// the second line. Absent while nobody is signed in.
#include "core/account/saved_session.h"
#include "core/shell/room_section.h"
#include "core/team/team_member.h"

#include <optional>
#include <string>
#include <vector>

namespace tavik {

struct WorkspaceAccount {
    static std::optional<RoomAccount> from(const std::optional<SavedSession>& session,
                                           const std::vector<TeamMember>& roster, const std::string& meId);
    // From the saved session and the shared team store (reads the keyring).
    static std::optional<RoomAccount> current();
};

}  // namespace tavik
