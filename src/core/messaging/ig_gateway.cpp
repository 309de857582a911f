#include "core/messaging/ig_gateway.h"

#include "core/gateway/gateway_address.h"
#include "core/util/locked.h"

namespace tavik {
namespace {

Locked<std::optional<std::string>>& igGatewayOverride() {
    static Locked<std::optional<std::string>> value;
    return value;
}

}  // namespace

std::string IGGateway::baseUrl() { return igGatewayOverride().get().value_or(GatewayAddress::builtIn()); }

void IGGateway::setBaseUrl(std::optional<std::string> url) { igGatewayOverride().set(std::move(url)); }

}  // namespace tavik
