#include "core/gateway/gateway_request.h"

#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/gateway/gateway_errors.h"
#include "core/net/json_body.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace tavik {

GatewayRequest::GatewayRequest(std::string target, bool underGateway)
    : target_(std::move(target)), underGateway_(underGateway) {}

GatewayRequest GatewayRequest::toGateway(std::string path) { return GatewayRequest(std::move(path), true); }

GatewayRequest GatewayRequest::toAddress(std::string url) { return GatewayRequest(std::move(url), false); }

GatewayRequest& GatewayRequest::auth(GatewayAuth how) {
    auth_ = how;
    return *this;
}

GatewayRequest& GatewayRequest::addMachineId() {
    machineId_ = true;
    return *this;
}

GatewayRequest& GatewayRequest::addKnowledgeVersion() {
    knowledgeVersion_ = true;
    return *this;
}

GatewayRequest& GatewayRequest::httpsOnly() {
    httpsOnly_ = true;
    return *this;
}

GatewayRequest& GatewayRequest::wait(GatewayWait which) {
    wait_ = which;
    return *this;
}

GatewayRequest& GatewayRequest::within(std::chrono::milliseconds limit) {
    within_ = limit;
    return *this;
}

GatewayRequest& GatewayRequest::stop(std::stop_token token) {
    stop_ = std::move(token);
    return *this;
}

HttpRequest GatewayRequest::build(const nlohmann::json& body, const GatewayErrors& errors) const {
    std::vector<GatewayFault> faults;
    std::string url = target_;
    if (underGateway_) {
        const auto base = GatewayAddress::base();
        if (base.empty()) faults.push_back(GatewayFault::noAddress);
        if (httpsOnly_ && (base.rfind("https:", 0) != 0 || !GatewayAddress::isValidUrl(base)))
            faults.push_back(GatewayFault::notHttps);
        url = base + target_;
    }
    if (!GatewayAddress::isSafeForCredentials(url)) faults.push_back(GatewayFault::badAddress);
    std::optional<std::string> token;
    if (auth_ != GatewayAuth::none) {
        token = AccountCredential::currentToken();
        if (!token) faults.push_back(GatewayFault::noToken);
    }
    for (const auto& [fault, failure] : errors.refusals)
        if (std::find(faults.begin(), faults.end(), fault) != faults.end()) errors.raise(failure);
    if (!faults.empty()) errors.raise(faults.front());

    HttpRequest request;
    request.method = "POST";
    request.url = url;
    const bool bearer = auth_ == GatewayAuth::bearer || auth_ == GatewayAuth::bearerFirst;
    if (auth_ == GatewayAuth::bearerFirst) request.headers.emplace_back("Authorization", "Bearer " + *token);
    request.headers.emplace_back("Content-Type", "application/json");
    if (bearer && auth_ != GatewayAuth::bearerFirst) request.headers.emplace_back("Authorization", "Bearer " + *token);

    // What the request adds replaces what the caller put under the same names.
    nlohmann::json sent = body;
    if (sent.is_object()) {
        if (knowledgeVersion_) sent["knowledgeVersion"] = 2;
        if (auth_ == GatewayAuth::bodyToken) sent["token"] = *token;
        if (machineId_) sent["machineId"] = AccountCredential::deviceId();
    }
    try {
        request.body = jsonBodyText(sent);
    } catch (const Error&) {
        if (auto* failure = errors.refusal(GatewayFault::badBody)) errors.raise(*failure);
        throw;
    }

    if (wait_) {
        const auto limits = GatewayLimits::current();
        request.connectTimeout = request.idleTimeout = limits.of(*wait_);
        request.maxResponseBytes = limits.maxAnswerBytes;
    } else if (within_) {
        request.connectTimeout = request.idleTimeout = request.totalTimeout = *within_;
    }
    request.stop = stop_;
    return request;
}

HttpResponse GatewayRequest::send(const nlohmann::json& body, const GatewayErrors& errors) const {
    return HttpClient::send(build(body, errors));
}

HttpResponse GatewayRequest::stream(const nlohmann::json& body, const GatewayErrors& errors,
                                    const HttpClient::HeadHandler& onHead,
                                    const HttpClient::DataHandler& onData) const {
    return HttpClient::stream(build(body, errors), onHead, onData);
}

}  // namespace tavik
