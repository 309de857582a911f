#include "core/shell/settings_section.h"

#include "core/team/actor.h"

namespace tavik {

namespace {

struct SettingsSectionFace {
    std::string_view id;
    std::string_view glyph;
    std::string_view label;
    std::string_view blurb;
};

constexpr std::array<SettingsSectionFace, 9> kSettingsSectionFaces = {{
    {"profile", "person.crop.circle", "Your profile", "Your identity and sign-in details."},
    {"feel", "bell", "Notifications", "Choose when Tavik gets your attention on this Mac."},
    {"workspace", "person.2", "Workspace & team", "The people and access in your business."},
    {"assignments", "slider.horizontal.3", "Lead assignments", "Decide who receives new leads and confirmed bookings."},
    {"connections", "link", "Connections", "The accounts behind your conversations, calls and revenue."},
    {"mythos", "brain", "Business knowledge", "Help Tavik understand your business and how you work."},
    {"referrals", "gift", "Partner", "Your introductions, rewards and partner resources."},
    {"support", "questionmark.circle", "Help & support", "Get help with your account or something that isn't working."},
    {"about", "info.circle", "About Tavik", "Updates, app details and the essentials."},
}};

}  // namespace

std::string_view SettingsSection::id() const { return kSettingsSectionFaces[value_].id; }
std::string_view SettingsSection::glyph() const { return kSettingsSectionFaces[value_].glyph; }
std::string_view SettingsSection::label() const { return kSettingsSectionFaces[value_].label; }
std::string_view SettingsSection::blurb() const { return kSettingsSectionFaces[value_].blurb; }

std::optional<SettingsSection> SettingsSection::fromId(std::string_view key) {
    for (std::size_t i = 0; i < kSettingsSectionFaces.size(); ++i) {
        if (kSettingsSectionFaces[i].id == key) return SettingsSection(static_cast<Value>(i));
    }
    return std::nullopt;
}

const std::array<SettingsSection, 9>& SettingsSection::allCases() {
    static const std::array<SettingsSection, 9> all = {profile, feel,      workspace, assignments, connections,
                                                       mythos,  referrals, support,   about};
    return all;
}

std::vector<SettingsSection> SettingsSection::forActor() { return forRole(Actor::role()); }

std::vector<SettingsSection> SettingsSection::forRole(std::string_view role) {
    const bool owner = role == "owner";
    const bool seesEverything = owner || role == "manager";
    std::vector<SettingsSection> sections;
    for (SettingsSection section : allCases()) {
        if ((section == assignments || section == connections) && !owner) continue;
        if (section == mythos && !seesEverything) continue;
        sections.push_back(section);
    }
    return sections;
}

}  // namespace tavik
