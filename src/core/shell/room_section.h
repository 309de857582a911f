#pragma once
// The navigation's entries and the signed-in member at the foot of the rail:
// built by the workspace root, drawn by the rail and by its launch copy.
#include <functional>
#include <optional>
#include <string>

namespace tavik {

struct RoomSection {
    // A world's key ("inbox", "team", ...) or "ask" for the assistant entry.
    std::string id;
    // The visible name, also the tab's help text and accessibility label.
    std::string title;
    // The symbol drawn as the tab's icon; "circle" when absent.
    std::optional<std::string> glyph;
    // An attention count: a pill or a dot when it is 1 or more.
    std::optional<int> count;
    // When set, choosing the tab runs it instead of changing the selection.
    std::function<void()> action;

    // Entries are identified by id alone.
    bool sameEntry(const RoomSection& other) const { return id == other.id; }
};

struct RoomAccount {
    // Display name: also the avatar's seed and the source of the initials.
    std::string name;
    // Second line under the name; empty means no second line.
    std::string subtitle;
    // Local path of the member's picture; empty when there is none.
    std::string avatarPath;

    bool operator==(const RoomAccount&) const = default;
};

}  // namespace tavik
