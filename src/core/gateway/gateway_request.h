#pragma once
// The one way to make a request to the gateway or to one of the maker's own
// services (vitals, support, product analytics): where it goes, how the
// account's token travels, what the body gains, how long it may take and how
// much it takes. Every request is a JSON POST with "Content-Type:
// application/json".
//
// The checks are the same for everyone: the address must be an http(s) URL
// that is https or this machine itself (tokens, sign-in codes and session ids
// travel in these requests), a token is needed when one is sent, and the body
// must be writable as a JSON object. What a caller reports when one fails is
// its `GatewayErrors`. The base address and the token are read at `build`.
#include "core/gateway/gateway_limits.h"
#include "core/net/http_client.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

namespace tavik {

struct GatewayErrors;

// How the signed-in account's token travels.
enum class GatewayAuth {
    none,
    bodyToken,    // the body's "token"
    bearer,       // "Authorization: Bearer <token>" after the content type
    bearerFirst,  // the same header, before the content type
};

class GatewayRequest {
public:
    // `path` under the gateway base address, joined as text: a base ending in
    // "/" gives a double slash.
    static GatewayRequest toGateway(std::string path);
    // A service's own fixed address.
    static GatewayRequest toAddress(std::string url);

    GatewayRequest& auth(GatewayAuth how);
    // Adds this machine's "machineId" to the body.
    GatewayRequest& addMachineId();
    // Adds "knowledgeVersion": 2 to the body.
    GatewayRequest& addKnowledgeVersion();
    // Refuses a gateway base address that does not begin with "https:", even
    // one on this machine.
    GatewayRequest& httpsOnly();
    // The gateway's limits: that wait for connecting and between bytes, and
    // the gateway's answer cap.
    GatewayRequest& wait(GatewayWait which);
    // A service's own limit: connecting, between bytes and in all.
    GatewayRequest& within(std::chrono::milliseconds limit);
    GatewayRequest& stop(std::stop_token token);

    // The request as it goes out, or the caller's error for why it cannot.
    HttpRequest build(const nlohmann::json& body, const GatewayErrors& errors) const;
    // Builds and sends; transport failures throw `UrlError`.
    HttpResponse send(const nlohmann::json& body, const GatewayErrors& errors) const;
    // Builds and streams, as `HttpClient::stream`.
    HttpResponse stream(const nlohmann::json& body, const GatewayErrors& errors, const HttpClient::HeadHandler& onHead,
                        const HttpClient::DataHandler& onData) const;

private:
    explicit GatewayRequest(std::string target, bool underGateway);

    std::string target_;
    bool underGateway_ = true;
    GatewayAuth auth_ = GatewayAuth::none;
    bool machineId_ = false;
    bool knowledgeVersion_ = false;
    bool httpsOnly_ = false;
    std::optional<GatewayWait> wait_;
    std::optional<std::chrono::milliseconds> within_;
    std::stop_token stop_;
};

}  // namespace tavik
