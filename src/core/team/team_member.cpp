#include "core/team/team_member.h"

namespace tavik {

std::string slotText(TeamSlot slot) { return slot == TeamSlot::setter ? "setter" : "closer"; }

std::string slotLabel(TeamSlot slot) { return slot == TeamSlot::setter ? "Setter" : "Closer"; }

std::optional<TeamSlot> slotFromText(const std::string& text) {
    if (text == "setter") return TeamSlot::setter;
    if (text == "closer") return TeamSlot::closer;
    return std::nullopt;
}

const std::vector<TeamSlot>& allSlots() {
    static const std::vector<TeamSlot> slots{TeamSlot::setter, TeamSlot::closer};
    return slots;
}

bool TeamMember::canHold(TeamSlot slot) const {
    if (!active) return false;
    if (role == "both" || role == "owner" || role == "manager") return true;
    if (role == "setter") return slot == TeamSlot::setter;
    if (role == "closer") return slot == TeamSlot::closer;
    return false;
}

std::optional<double> TeamMember::commissionPct() const {
    if (commissionRaw) return commissionRaw;
    if (role == "setter") return 0.05;
    if (role == "closer" || role == "both") return 0.10;
    return std::nullopt;
}

}  // namespace tavik
