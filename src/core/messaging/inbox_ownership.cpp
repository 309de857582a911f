#include "core/messaging/inbox_ownership.h"

#include "core/util/utf8.h"

#include <optional>

namespace tavik {
namespace {

// A member's display name; none when the roster does not know the id, so a
// teammate who left counts as nobody assigned. An empty id is nobody, even if
// a stray roster entry carries that key.
std::optional<std::string> ownerName(const std::string& memberID, const std::map<std::string, std::string>& names) {
    if (memberID.empty()) return std::nullopt;
    auto found = names.find(memberID);
    if (found == names.end()) return std::nullopt;
    std::string name = utf8::trimmed(found->second);
    return name.empty() ? "Team member" : name;
}

// The first space-separated word; the name is already trimmed, so the first
// piece is never empty.
std::string ownerFirstWord(const std::string& name) {
    const auto start = name.find_first_not_of(' ');
    if (start == std::string::npos) return name;
    const auto end = name.find(' ', start);
    return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

InboxOwnership InboxOwnership::make(const std::string& setterID, const std::string& closerID,
                                    const std::map<std::string, std::string>& names,
                                    const std::map<std::string, std::string>& avatarPaths) {
    const auto setter = ownerName(setterID, names);
    const auto closer = ownerName(closerID, names);

    InboxOwnership ownership;
    ownership.detail = "Setter: " + setter.value_or("Unassigned") + ". Closer: " + closer.value_or("Unassigned") + ".";
    const std::optional<std::string>& primary = setter ? setter : closer;
    if (!primary) {
        ownership.label = "Unassigned";
        ownership.unassigned = true;
        return ownership;
    }
    const std::string& primaryID = setter ? setterID : closerID;
    ownership.label = ownerFirstWord(*primary);
    if (setter && closer && setterID != closerID) ownership.label += " +1";
    ownership.unassigned = false;
    ownership.avatarName = *primary;
    if (auto path = avatarPaths.find(primaryID); path != avatarPaths.end()) ownership.avatarPath = path->second;
    return ownership;
}

}  // namespace tavik
