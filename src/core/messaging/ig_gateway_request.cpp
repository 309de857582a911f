#include "core/messaging/ig_gateway_request.h"

#include "core/gateway/gateway_address.h"

namespace tavik {

std::optional<HttpRequest> IGGatewayRequest::make(const std::string& method, const std::string& path,
                                                  const std::string& token, std::chrono::seconds wait) {
    HttpRequest request;
    request.method = method;
    request.url = GatewayAddress::join(GatewayAddress::instagram(), path);
    if (!GatewayAddress::isValidUrl(request.url) || !GatewayAddress::isSafeForCredentials(request.url))
        return std::nullopt;
    request.headers = {{"Authorization", "Bearer " + token}};
    request.connectTimeout = wait;
    request.idleTimeout = wait;
    request.totalTimeout = wait;
    return request;
}

}  // namespace tavik
