#include "core/account/account_post.h"

#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/gateway/mind.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

namespace tavik {

nlohmann::json AccountPost::post(const std::string& path, const nlohmann::json& body, std::stop_token stop) {
    auto base = Mind::gateway();
    if (base.empty()) throw Error(kErrorDomain, 1, "gateway not configured");
    auto url = base + path;
    if (!GatewayAddress::isValidUrl(url) || !GatewayAddress::isSafeForCredentials(url))
        throw Error(kErrorDomain, 1, "gateway not configured");

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = jsonBodyText(body);
    auto limits = GatewayLimits::current();
    request.connectTimeout = limits.account;
    request.idleTimeout = limits.account;
    request.maxResponseBytes = limits.maxAnswerBytes;
    request.stop = std::move(stop);

    auto answer = HttpClient::send(request);
    auto object = jsonObjectOrEmpty(answer.body);
    if (answer.status == 200) return object;
    std::string message = "http " + std::to_string(answer.status);
    if (auto it = object.find("error"); it != object.end() && it->is_string()) message = it->get<std::string>();
    throw Error(kErrorDomain, static_cast<int>(answer.status), message);
}

}  // namespace tavik
