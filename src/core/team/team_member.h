#pragma once
// One person of the workspace's team, as read from a row of the local team
// table, and the two slots a member can hold on a lead. Members who leave are
// archived (`active` false), never deleted, so the history stays attached.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

enum class TeamSlot { setter, closer };

// "setter" / "closer": the text the people table, assignment events and
// event ids use.
std::string slotText(TeamSlot slot);
// "Setter" / "Closer".
std::string slotLabel(TeamSlot slot);
std::optional<TeamSlot> slotFromText(const std::string& text);
const std::vector<TeamSlot>& allSlots();

struct TeamMember {
    std::string id;
    std::string name;
    std::string email;
    std::string role;
    bool active = true;
    double createdAt = 0;
    std::string timezone;
    std::string avatarPath;
    std::int64_t capacityLeads = 20;
    std::int64_t capacityConvos = 30;
    std::optional<double> commissionRaw;
    std::int64_t weight = 100;
    std::int64_t rampDays = 0;
    std::optional<double> rampStart;

    // Active, and a role that fits: "both", "owner" and "manager" hold either
    // slot, "setter" and "closer" their own; any other role holds none.
    bool canHold(TeamSlot slot) const;
    // The member's own share when set (0 included), else the role's default:
    // setter 0.05, closer and both 0.10, nothing for anyone else.
    std::optional<double> commissionPct() const;

    bool operator==(const TeamMember&) const = default;
};

}  // namespace tavik
