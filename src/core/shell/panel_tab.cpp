#include "core/shell/panel_tab.h"

namespace tavik {

std::string_view panelTabTitle(PanelTab tab) {
    switch (tab) {
        case PanelTab::profile:
            return "Profile";
        case PanelTab::timeline:
            return "Timeline";
        case PanelTab::calls:
            return "Calls";
        case PanelTab::notes:
            return "Team";
    }
    return "Profile";
}

PanelTab panelTabOf(std::string_view stored) {
    for (PanelTab tab : kPanelTabs)
        if (panelTabTitle(tab) == stored) return tab;
    return stored == "Notes" ? PanelTab::notes : PanelTab::profile;
}

int panelTabIndex(PanelTab tab) { return static_cast<int>(tab); }

}  // namespace tavik
