#include "core/gateway/gateway_answer.h"

#include "core/gateway/gateway_errors.h"
#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/net/json_fields.h"

#include <nlohmann/json.hpp>

namespace tavik {

nlohmann::json GatewayAnswer::object(const HttpResponse& answer) { return jsonObjectOrEmpty(answer.body); }

nlohmann::json GatewayAnswer::read(const HttpResponse& answer, const GatewayErrors& errors) {
    if (answer.status != 200) errors.raise(errors.refused, answer.status, textField(object(answer), "error"));
    if (!errors.unreadable) return object(answer);
    auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
    if (parsed.is_discarded()) errors.raise(*errors.unreadable, answer.status);
    return parsed;
}

void GatewayAnswer::read(const HttpResponse& answer, const GatewayErrors& errors,
                         const std::function<void(const nlohmann::json&)>& take) {
    auto value = read(answer, errors);
    try {
        take(value);
    } catch (const nlohmann::json::exception&) {
        if (!errors.unreadable) throw;
        errors.raise(*errors.unreadable, answer.status);
    }
}

}  // namespace tavik
