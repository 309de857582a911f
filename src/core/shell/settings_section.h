#pragma once
// The sections of the settings window, each with its symbol, title and
// one-line description, and which of them the signed-in person is offered.
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace tavik {

class SettingsSection {
public:
    // Declaration order is display order.
    enum Value : unsigned char {
        profile,
        feel,
        workspace,
        assignments,
        connections,
        mythos,
        referrals,
        support,
        about
    };

    constexpr SettingsSection(Value value) : value_(value) {}  // NOLINT: a section is its case
    constexpr Value value() const { return value_; }
    bool operator==(const SettingsSection&) const = default;

    // The key: the case's name.
    std::string_view id() const;
    // A symbol name of the icon set.
    std::string_view glyph() const;
    std::string_view label() const;
    std::string_view blurb() const;

    // The section whose key is `key`, or nothing.
    static std::optional<SettingsSection> fromId(std::string_view key);
    static const std::array<SettingsSection, 9>& allCases();

    // The sections the signed-in person is offered, in display order, worked
    // out afresh from `Actor::role()` on every read.
    static std::vector<SettingsSection> forActor();
    // The same rule for a given role: assignments and connections for owners
    // only, business knowledge for owners and managers, the rest for everyone.
    static std::vector<SettingsSection> forRole(std::string_view role);

private:
    Value value_;
};

}  // namespace tavik
