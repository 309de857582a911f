#include "core/net/json_body.h"

#include "core/util/error.h"

#include <nlohmann/json.hpp>

namespace tavik {

std::string jsonBodyText(const nlohmann::json& body) {
    if (!body.is_object()) throw Error(kJsonErrorDomain, 1, "The request body is not a JSON object.");
    try {
        return body.dump();
    } catch (const nlohmann::json::exception& e) {
        throw Error(kJsonErrorDomain, e.id,
                    std::string("The request body could not be written as JSON (") + e.what() + ")");
    }
}

nlohmann::json jsonObjectOrEmpty(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return nlohmann::json::object();
    return parsed;
}

}  // namespace tavik
