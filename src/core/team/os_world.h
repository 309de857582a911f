#pragma once
// The workspace's worlds, each named by the one text key the shell navigates
// by, and which of them the navigation offers the signed-in person.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

class OSWorld {
public:
    enum Value : unsigned char {
        inbox,
        team,
        pipeline,
        automations,
        calendar,
        payments,
        links,
        analytics,
        ask,
        settings
    };

    constexpr OSWorld(Value value) : value_(value) {}  // NOLINT: a world is its case
    constexpr Value value() const { return value_; }
    bool operator==(const OSWorld&) const = default;

    // The key: the case's name.
    std::string_view rawValue() const;
    // The title the person sees: "Leads" for pipeline, "Ask Tavik" for ask,
    // otherwise the key with a capital first letter.
    std::string_view title() const;
    // The symbol-image name the navigation draws for the world.
    std::string_view glyph() const;
    // The one-line hint under the world's name; empty for settings.
    std::string_view hint() const;
    // The world whose key is exactly `key` (no trimming, case-sensitive).
    static std::optional<OSWorld> fromRawValue(std::string_view key);

    // All ten, in declaration order.
    static const std::array<OSWorld, 10>& allCases();
    // The eight worlds the navigation lists, in rail order; ask and settings
    // are reached by other means.
    static const std::array<OSWorld, 8>& navigationOrder();

    // The worlds offered to the signed-in person, worked out afresh on every
    // read from `Actor::role()` and the access snapshot. Never empty.
    static std::vector<OSWorld> forActor();
    // The same rule for a given role: owners and managers get every world,
    // automations only with `automationsPermitted`; any other role gets every
    // world but automations.
    static std::vector<OSWorld> forRole(std::string_view role, bool automationsPermitted);

private:
    Value value_;
};

}  // namespace tavik

// Worlds hash by case, so they can key sets and maps.
template <>
struct std::hash<tavik::OSWorld> {
    std::size_t operator()(tavik::OSWorld world) const noexcept { return std::hash<int>()(world.value()); }
};
