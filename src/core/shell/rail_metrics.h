#pragma once
// The arithmetic of the workspace rail, kept apart from drawing: its widths,
// its vertical rhythm (normal, or tight when the window's content is short),
// the tab list, what choosing a tab does, the remembered expanded state and
// the sections of the rail's launch copy.
#include "core/shell/room_section.h"

#include <optional>
#include <string>
#include <vector>

namespace tavik {

class OSWorld;
class Preferences;

struct RailMetrics {
    static constexpr double kExpandedWidth = 224;
    static constexpr double kCollapsedWidth = 104;
    // Below this content height the rail tightens its rhythm.
    static constexpr double kCompactBelow = 800;
    static constexpr double kHeaderHeight = 36;
    static constexpr double kHeaderLeading = 36;
    static constexpr double kToggleHeight = 32;
    static constexpr double kTabLeadingInset = 12;
    // The tab outline reaches this far above and below the selected tab.
    static constexpr double kTabFlare = 12;

    bool compact = false;
    double headerTop = 50;
    double headerBottom = 22;
    double toggleBottom = 18;
    double rowHeight = 48;
    double tabSpacing = 6;
    double tabsPadding = 12;       // above and below the tab column
    double separatorPadding = 12;  // above and below the "ask" separator

    static RailMetrics forHeight(double contentHeight, bool fullScreen);
    static double width(bool expanded) { return expanded ? kExpandedWidth : kCollapsedWidth; }
    static double askSeparatorWidth(bool expanded) { return expanded ? 148 : 32; }
    // The account row's and the update badge's side padding.
    static double accountPadding(bool expanded) { return expanded ? 18 : 12; }
    static double badgePadding(bool expanded) { return expanded ? 18 : 22; }
};

// How a tab shows its attention count.
enum class RailCountMark { none, pill, dot };
RailCountMark railCountMark(const std::optional<int>& count, bool expanded);

// The rail's tabs: the sections, then the standalone entries.
std::vector<RoomSection> railTabs(std::vector<RoomSection> sections, std::vector<RoomSection> standalone);

// Choosing a tab: runs its action when it has one (the selection stays),
// otherwise writes its id into `selection`. Answers whether the selection
// was written.
bool chooseRailTab(const RoomSection& tab, std::string& selection);

// Where the rail remembers whether it is expanded.
class RailExpansion {
public:
    static constexpr const char* kKey = "tavik.workspace.navigationExpanded";
    // The stored value when it is a Boolean, otherwise expanded.
    static bool stored(const Preferences& prefs);
    // False when the preferences could not be written.
    static bool store(Preferences& prefs, bool expanded);
};

// The launch copy's entries: each offered world (key, title, glyph), then
// the assistant entry.
std::vector<RoomSection> railLaunchSections(const std::vector<OSWorld>& worlds);

}  // namespace tavik
