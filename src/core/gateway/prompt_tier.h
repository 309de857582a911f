#pragma once
// How far an outside AI tool would be allowed to reach into the workspace,
// from reading up to what is never allowed. Tiers order by reach, travel as
// their raw text, and are built from that text exactly (case-sensitive).
#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string_view>

namespace tavik {

// The values are the ranks, so the built-in comparisons order tiers by reach.
enum class PromptTier { read = 0, write = 1, outbound = 2, forbidden = 3 };

// "read", "write", "outbound", "forbidden".
std::string_view rawValue(PromptTier tier);
// The tier whose raw value is exactly `raw`; nothing for any other text.
std::optional<PromptTier> promptTier(std::string_view raw);
// 0 for read up to 3 for forbidden.
int rank(PromptTier tier);

// A JSON string of the raw value; reading anything else (another text, a
// non-string) throws the JSON library's type error.
void to_json(nlohmann::json& j, PromptTier tier);
void from_json(const nlohmann::json& j, PromptTier& tier);

}  // namespace tavik
