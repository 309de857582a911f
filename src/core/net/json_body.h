#pragma once
// Request bodies as JSON text. A body that cannot be written (text that is not
// valid UTF-8, a value that is not an object) fails here, before anything is
// sent, with an error in the domain "tavik.json".
#include <nlohmann/json_fwd.hpp>

#include <string>

namespace tavik {

constexpr const char* kJsonErrorDomain = "tavik.json";

// Compact JSON text of a request body, which must be a JSON object.
std::string jsonBodyText(const nlohmann::json& body);

// The answer body as a JSON object; anything else (not JSON, an array, a
// string) reads as the empty object.
nlohmann::json jsonObjectOrEmpty(const std::string& text);

}  // namespace tavik
