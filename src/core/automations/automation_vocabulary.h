#pragma once
// The words of automations: the step kinds a node may have, the trigger kinds
// and lead events that start an automation, the keyword match modes, the
// channels of the notify step and the menu that gives an automation a new
// trigger. Kind words, trigger words and setting keys are lower-case ASCII,
// compared exactly; an unknown word falls back to the stated default.
// Everything here is pure and callable from any thread.
#include "core/automations/automation.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct AutomationStepKind {
    struct Row {
        std::string_view kind;
        std::string_view name;
        std::string_view glyph;  // a system symbol name
        std::string_view description;
    };
    // The eighteen kinds, in the order menus list them.
    static const std::array<Row, 18>& table();

    // An unknown kind keeps its word as its name, draws "circle" and has no
    // short text.
    static std::string name(std::string_view kind);
    static std::string glyph(std::string_view kind);
    // The short line of menus and message cards.
    static std::string shortText(std::string_view kind);
};

struct AutomationTrigger {
    struct Event {
        std::string_view key;
        std::string_view title;  // the menu's wording
    };
    static const std::array<Event, 6>& events();

    // The title of a trigger kind; empty for lead events and unknown kinds
    // (which `Automation::triggerTitle` describes by their event).
    static std::string kindTitle(std::string_view kind);
    // The sentence of a lead event; an absent setting takes its default, a
    // present but empty one is used as it is.
    static std::string label(std::string_view event, const AutomationMap& trigger);
};

struct AutomationMatch {
    struct Mode {
        std::string_view key;
        std::string_view wording;
    };
    static const std::array<Mode, 3>& modes();
    // Any key but a known one reads as an exact-word match.
    static std::string name(std::string_view key);
};

struct AutomationNotifyVia {
    struct Channel {
        std::string_view key;
        std::string_view title;
        std::string_view symbol;
    };
    static const std::array<Channel, 3>& channels();
    // The stored value trimmed (not of line breaks) and lower-cased when it
    // names a channel; anything else notifies both ways.
    static std::string key(std::string_view stored);
    static int index(std::string_view stored);
};

// The menu that replaces an automation's trigger: each entry's kind and the
// whole trigger map it writes (keywords, once, cooldown, goal and layout go).
struct AutomationTriggerMenu {
    struct Entry {
        std::string title;
        std::string symbol;
        std::string kind;
        AutomationMap defaults;
        bool operator==(const Entry&) const = default;
    };
    // The fifteen entries; the schedule entry runs in `zone`.
    static std::vector<Entry> entries(const std::string& zone);
    // The same, in the computer's own time zone.
    static std::vector<Entry> entries();
    // The computer's current time-zone identifier ("UTC" when the system
    // names none).
    static std::string hostTimeZone();
};

}  // namespace tavik
