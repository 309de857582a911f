#include "core/gateway/tavik_sync.h"

#include "core/gateway/account_credential.h"
#include "core/net/http_client.h"
#include "core/net/json_body.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_limits.h"
#include "core/gateway/mind.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

namespace tavik {

nlohmann::json TavikSync::callGateway(const std::string& path, const nlohmann::json& body, bool authorizationHeader,
                                      std::stop_token stop) {
    return call(path, body, authorizationHeader, std::move(stop));
}

nlohmann::json TavikSync::call(const std::string& path, const nlohmann::json& body, bool authorizationHeader,
                               std::stop_token stop) {
    auto base = Mind::gateway();
    if (base.empty()) throw Error(kErrorDomain, 1, "gateway not configured");
    // Joined as text, unrepaired: a base ending in "/" gives a double slash.
    auto url = base + path;
    if (!GatewayAddress::isValidUrl(url) || !GatewayAddress::isSafeForCredentials(url))
        throw Error(kErrorDomain, 1, "gateway not configured");
    auto token = Mind::accountToken();
    if (!token) throw Error(kErrorDomain, 2, "No account is signed in on this machine.");

    nlohmann::json sent = body;
    if (!sent.is_object()) throw Error(kJsonErrorDomain, 1, "The request body is not a JSON object.");
    sent["knowledgeVersion"] = 2;
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}};
    if (authorizationHeader) request.headers.emplace_back("Authorization", "Bearer " + *token);
    else sent["token"] = *token;
    sent["machineId"] = AccountCredential::deviceId();
    request.body = jsonBodyText(sent);

    auto limits = GatewayLimits::current();
    request.connectTimeout = limits.call;
    request.idleTimeout = limits.call;
    request.maxResponseBytes = limits.maxAnswerBytes;
    request.stop = std::move(stop);

    auto answer = HttpClient::send(request);
    auto object = jsonObjectOrEmpty(answer.body);
    if (answer.status == 200) return object;
    std::string reason = "sync failed";
    if (auto it = object.find("error"); it != object.end() && it->is_string()) reason = it->get<std::string>();
    throw Error(kErrorDomain, static_cast<int>(answer.status), std::to_string(answer.status) + " " + reason);
}

bool TavikSync::canSync() {
    auto credential = AccountCredential::current();
    if (credential && credential->team && !credential->team->empty()) return false;
    if (!Mind::accountToken()) return false;
    return !Mind::gateway().empty();
}

}  // namespace tavik
