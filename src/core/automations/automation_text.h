#pragma once
// Automation texts as the person sees them, and the conversation starters
// and menu entries that start an automation.
//
// `AutomationEngine::fill` (declared with the engine's other entry points)
// replaces the name placeholders of a message text: {{first_name}} and
// {first} by the first name, {{full_name}}, {{name}} and {name} by the full
// name, exactly as written (case-sensitive, no spaces inside the braces).
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace tavik {

// An Instagram conversation starter or menu entry. `type` says what the entry
// does; `automationId` names the automation it starts and `url` the address
// of an entry that carries one. An absent optional member is not written; an
// empty one is.
struct AutomationEntryPoint {
    std::string id = newId();
    std::string title;
    std::string type = "postback";
    std::optional<std::string> automationId;
    std::optional<std::string> url;

    bool operator==(const AutomationEntryPoint&) const = default;

    // A random UUID in lower-case text.
    static std::string newId();
};

// Reading requires the string members "id", "title" and "type" (a type_error
// names what is missing); "automationId" and "url" are read when present and
// not null, and must then be strings.
void to_json(nlohmann::json& out, const AutomationEntryPoint& entry);
void from_json(const nlohmann::json& in, AutomationEntryPoint& entry);

}  // namespace tavik
