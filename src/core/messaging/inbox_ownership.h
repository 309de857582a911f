#pragma once
// Who owns the lead behind a conversation, as its row shows it: a short label
// (one first name, " +1" when a second teammate shares the lead), a line that
// names both roles, and the avatar of the teammate shown.
#include <map>
#include <string>

namespace tavik {

struct InboxOwnership {
    std::string label;
    std::string detail;
    bool unassigned = true;
    std::string avatarName;
    std::string avatarPath;

    bool operator==(const InboxOwnership&) const = default;

    // A member id missing from `names` (an empty id included) counts as not
    // assigned; a blank roster name reads "Team member".
    static InboxOwnership make(const std::string& setterID, const std::string& closerID,
                               const std::map<std::string, std::string>& names,
                               const std::map<std::string, std::string>& avatarPaths);
};

}  // namespace tavik
