#include "core/automations/automation_graph.h"

#include <nlohmann/json.hpp>

namespace tavik {

AutomationMap AutomationGraph::exits(const AutomationNode& node) {
    AutomationMap out;
    const auto found = node.config.find("exits");
    if (found == node.config.end() || found->second.empty()) return out;
    const auto parsed = nlohmann::json::parse(found->second, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return out;
    for (const auto& [port, target] : parsed.items()) {
        if (!target.is_string()) return {};
        out[port] = target.get<std::string>();
    }
    return out;
}

}  // namespace tavik
