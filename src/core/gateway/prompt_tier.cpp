#include "core/gateway/prompt_tier.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string>

namespace tavik {
namespace {

constexpr std::array<std::string_view, 4> kRawValues{"read", "write", "outbound", "forbidden"};

}  // namespace

std::string_view rawValue(PromptTier tier) {
    const int r = rank(tier);
    return r >= 0 && r < static_cast<int>(kRawValues.size()) ? kRawValues[static_cast<size_t>(r)] : std::string_view{};
}

std::optional<PromptTier> promptTier(std::string_view raw) {
    for (size_t i = 0; i < kRawValues.size(); ++i) {
        if (kRawValues[i] == raw) return static_cast<PromptTier>(i);
    }
    return std::nullopt;
}

int rank(PromptTier tier) { return static_cast<int>(tier); }

void to_json(nlohmann::json& j, PromptTier tier) { j = std::string(rawValue(tier)); }

void from_json(const nlohmann::json& j, PromptTier& tier) {
    if (!j.is_string()) throw nlohmann::json::type_error::create(302, "a prompt tier must be a string", &j);
    auto found = promptTier(j.get_ref<const std::string&>());
    if (!found) throw nlohmann::json::type_error::create(302, "unknown prompt tier", &j);
    tier = *found;
}

}  // namespace tavik
