#pragma once
// The four tabs of a lead's context panel, in the order the strip draws them
// and the warm pass builds them. The stored value is the tab's title, which
// the inbox model keeps as the one selection every panel shares.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

enum class PanelTab { profile, timeline, calls, notes };

inline constexpr std::array<PanelTab, 4> kPanelTabs{PanelTab::profile, PanelTab::timeline, PanelTab::calls,
                                                    PanelTab::notes};

// "Profile", "Timeline", "Calls", "Team".
std::string_view panelTabTitle(PanelTab tab);
// The tab a stored value names: a title, or "Notes" (an older name of the
// team tab); anything else selects the profile.
PanelTab panelTabOf(std::string_view stored);
int panelTabIndex(PanelTab tab);

}  // namespace tavik
