#include "core/automations/automation.h"

#include <nlohmann/json.hpp>

namespace tavik {

AutomationMap automationMap(std::string_view json) {
    AutomationMap out;
    const auto parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return out;
    for (const auto& [key, value] : parsed.items())
        out[key] = value.is_string() ? value.get<std::string>() : value.dump();
    return out;
}

std::string automationMapText(const AutomationMap& map) {
    try {
        return nlohmann::json(map).dump();
    } catch (const nlohmann::json::exception&) {
        return "{}";  // text that is not UTF-8
    }
}

}  // namespace tavik
