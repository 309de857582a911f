#pragma once
// A request to one of the gateway's Instagram paths ("/ig/..."): always to
// the Instagram gateway address (never the user's override of the gateway
// base), the account token as a Bearer header and nothing else of the
// gateway client's, and only over https or to this machine itself.
#include "core/net/http_client.h"

#include <chrono>
#include <optional>
#include <string>

namespace tavik {

struct IGGatewayRequest {
    // The request for `path` (query included), with `wait` as its connect,
    // idle and total limit; nothing when the address is no URL or would carry
    // the token in the clear.
    static std::optional<HttpRequest> make(const std::string& method, const std::string& path, const std::string& token,
                                           std::chrono::seconds wait);
};

}  // namespace tavik
