#pragma once
// Type-checked reading of one member of a JSON object, as answers and stored
// documents are read: a member that is absent, null or of another type gives
// nothing, so a caller picks its own fallback. Anything that is not an object
// has no members.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace tavik {

std::optional<std::string> textField(const nlohmann::json& object, const char* key);
// An integer number that fits in 64 signed bits (a fractional number is not one).
std::optional<std::int64_t> integerField(const nlohmann::json& object, const char* key);
std::optional<double> numberField(const nlohmann::json& object, const char* key);
std::optional<bool> boolField(const nlohmann::json& object, const char* key);

}  // namespace tavik
