#include "core/team/os_world.h"

#include "core/team/actor.h"

namespace tavik {

namespace {

constexpr std::array<std::string_view, 10> kOSWorldKeys = {"inbox",    "team",  "pipeline",  "automations", "calendar",
                                                           "payments", "links", "analytics", "ask",         "settings"};

bool roleSeesEveryWorld(std::string_view role) { return role == "owner" || role == "manager"; }

}  // namespace

std::string_view OSWorld::rawValue() const { return kOSWorldKeys[value_]; }

std::string_view OSWorld::title() const {
    static constexpr std::array<std::string_view, 10> kTitles = {
        "Inbox", "Team", "Leads", "Automations", "Calendar", "Payments", "Links", "Analytics", "Ask Tavik", "Settings"};
    return kTitles[value_];
}

std::string_view OSWorld::glyph() const {
    static constexpr std::array<std::string_view, 10> kGlyphs = {
        "tray", "person.2",        "person.crop.rectangle.stack", "bolt",     "calendar", "creditcard",
        "link", "chart.bar.xaxis", "circle.hexagonpath",          "gearshape"};
    return kGlyphs[value_];
}

std::string_view OSWorld::hint() const {
    static constexpr std::array<std::string_view, 10> kHints = {"Every conversation, newest first",
                                                                "Who answers, and what they can reach",
                                                                "Where everyone stands",
                                                                "Sequences that run without you",
                                                                "Team meetings and every booked call",
                                                                "Money in, money out, and what is left",
                                                                "What people click, and what happens after",
                                                                "What the pipe is actually doing",
                                                                "Every conversation you have had with Tavik",
                                                                ""};
    return kHints[value_];
}

std::optional<OSWorld> OSWorld::fromRawValue(std::string_view key) {
    for (std::size_t i = 0; i < kOSWorldKeys.size(); ++i) {
        if (kOSWorldKeys[i] == key) return OSWorld(static_cast<Value>(i));
    }
    return std::nullopt;
}

const std::array<OSWorld, 10>& OSWorld::allCases() {
    static const std::array<OSWorld, 10> all = {inbox,    team,  pipeline,  automations, calendar,
                                                payments, links, analytics, ask,         settings};
    return all;
}

const std::array<OSWorld, 8>& OSWorld::navigationOrder() {
    static const std::array<OSWorld, 8> order = {analytics,   inbox,    team,     pipeline,
                                                 automations, calendar, payments, links};
    return order;
}

std::vector<OSWorld> OSWorld::forActor() {
    const std::string role = Actor::role();
    // The permission is only asked where it can matter.
    return forRole(role, roleSeesEveryWorld(role) && Actor::may("automations"));
}

std::vector<OSWorld> OSWorld::forRole(std::string_view role, bool automationsPermitted) {
    const bool everyWorld = roleSeesEveryWorld(role);
    std::vector<OSWorld> worlds;
    for (OSWorld world : navigationOrder()) {
        if (world == automations && !(everyWorld && automationsPermitted)) continue;
        worlds.push_back(world);
    }
    return worlds;
}

}  // namespace tavik
