#pragma once
// The filters of a lead's timeline, in the order the filter bar lists them,
// with the label each shows (also how a filter is named in notifications),
// the system symbol it draws and the rule that decides which events it
// admits. Stateless; safe on any thread.
#include "core/messaging/timeline_event.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tavik {

class TimelineFilter {
public:
    enum Case : std::uint8_t { all, messages, links, calls, payments, changes, team, automations };

    constexpr TimelineFilter(Case c = all) : case_(c) {}  // NOLINT(google-explicit-constructor)
    constexpr Case value() const { return case_; }

    // Every filter, in menu order.
    static constexpr std::array<TimelineFilter, 8> allCases() {
        return {all, messages, links, calls, payments, changes, team, automations};
    }
    // The filter whose label is exactly `label`; nothing for any other text.
    static std::optional<TimelineFilter> fromLabel(std::string_view label);

    // "All activity", "Messages", ... "Stages & tags", "Team", "Automations".
    const char* label() const;
    // The symbol name of the filter's icon ("phone", "tag", ...).
    const char* glyph() const;
    bool admits(const TimelineEvent& event) const;

    friend constexpr bool operator==(TimelineFilter a, TimelineFilter b) = default;
    friend constexpr auto operator<=>(TimelineFilter a, TimelineFilter b) = default;

private:
    Case case_;
};

}  // namespace tavik
