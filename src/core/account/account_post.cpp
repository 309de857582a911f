#include "core/account/account_post.h"

#include "core/gateway/gateway_answer.h"
#include "core/gateway/gateway_errors.h"
#include "core/gateway/gateway_request.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

const GatewayErrors& errors() {
    static const GatewayErrors described{
        .refusals = {{GatewayFault::noAddress, {AccountPost::kErrorDomain, 1, "gateway not configured"}},
                     {GatewayFault::badAddress, {AccountPost::kErrorDomain, 1, "gateway not configured"}}},
        .refused = {AccountPost::kErrorDomain, std::nullopt, "{error}"},
        .errorFallback = "http {status}",
        .unreadable = std::nullopt,
    };
    return described;
}

}  // namespace

nlohmann::json AccountPost::post(const std::string& path, const nlohmann::json& body, std::stop_token stop) {
    auto request = GatewayRequest::toGateway(path).wait(GatewayWait::account).stop(std::move(stop));
    return GatewayAnswer::read(request.send(body, errors()), errors());
}

}  // namespace tavik
