#include "core/shell/rail_metrics.h"

#include "core/platform/preferences.h"
#include "core/team/os_world.h"

#include <nlohmann/json.hpp>

namespace tavik {

RailMetrics RailMetrics::forHeight(double contentHeight, bool fullScreen) {
    RailMetrics m;
    m.compact = contentHeight < kCompactBelow;
    if (m.compact) {
        m.headerTop = 34;
        m.headerBottom = 12;
        m.toggleBottom = 8;
        m.rowHeight = 40;
        m.tabSpacing = 2;
        m.tabsPadding = 6;
        m.separatorPadding = 6;
    }
    // Full screen has no title bar to clear.
    if (fullScreen) m.headerTop = 22;
    return m;
}

RailCountMark railCountMark(const std::optional<int>& count, bool expanded) {
    if (!count || *count < 1) return RailCountMark::none;
    return expanded ? RailCountMark::pill : RailCountMark::dot;
}

std::vector<RoomSection> railTabs(std::vector<RoomSection> sections, std::vector<RoomSection> standalone) {
    for (auto& s : standalone) sections.push_back(std::move(s));
    return sections;
}

bool chooseRailTab(const RoomSection& tab, std::string& selection) {
    if (tab.action) {
        tab.action();
        return false;
    }
    selection = tab.id;
    return true;
}

bool RailExpansion::stored(const Preferences& prefs) {
    const auto value = prefs.value(kKey);
    // Anything but a Boolean counts as never chosen.
    if (!value || !value->is_boolean()) return true;
    return value->get<bool>();
}

bool RailExpansion::store(Preferences& prefs, bool expanded) { return prefs.set(kKey, expanded); }

std::vector<RoomSection> railLaunchSections(const std::vector<OSWorld>& worlds) {
    std::vector<RoomSection> out;
    out.reserve(worlds.size() + 1);
    for (const auto& world : worlds) {
        RoomSection s;
        s.id = std::string(world.rawValue());
        s.title = std::string(world.title());
        s.glyph = std::string(world.glyph());
        out.push_back(std::move(s));
    }
    RoomSection ask;
    ask.id = "ask";
    ask.title = "Ask Tavik";
    ask.glyph = "circle.hexagonpath";
    out.push_back(std::move(ask));
    return out;
}

}  // namespace tavik
