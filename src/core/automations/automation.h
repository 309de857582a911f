#pragma once
// An automation (an automated Instagram direct-message flow) and one of its
// steps, as the store hands them out: copies, usable on any thread. Trigger
// settings and step settings are maps of strings; nested structures live in
// them as JSON text.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace tavik {

using AutomationMap = std::map<std::string, std::string>;

struct Automation {
    std::string id;
    std::string name;
    std::string triggerKind;
    AutomationMap trigger;
    bool armed = false;
    bool archived = false;
    double createdAt = 0;
    double updatedAt = 0;
    std::string canvasId;

    bool operator==(const Automation&) const = default;

    // What the trigger settings say, in words and as typed values.
    std::string triggerTitle() const;
    std::string triggerLabel() const;
    static std::string scheduleWords(const AutomationMap& trigger);
    bool once() const;
    std::int64_t cooldownHours() const;
    AutomationMap goal() const;
};

struct AutomationNode {
    std::string id;
    std::string automationId;
    std::string kind;
    AutomationMap config;
    std::int64_t position = 0;
    std::string nextId;  // empty: no step follows
    std::string branchId;
    double x = 0;
    double y = 0;

    bool operator==(const AutomationNode&) const = default;
};

// The JSON text of a settings column as a map: text that does not parse, or
// is not an object, reads as the empty map; string values stay as they are,
// other values become their plain JSON text (a number its digits).
AutomationMap automationMap(std::string_view json);
// The compact JSON text of a map; "{}" when it cannot be written.
std::string automationMapText(const AutomationMap& map);

}  // namespace tavik
