#pragma once
// The one reading of an answer from the gateway or one of the maker's
// services: status 200 is an answer, any other status fails as the caller's
// `GatewayErrors` say, with the answer's "error" text at hand.
#include <nlohmann/json_fwd.hpp>

#include <functional>

namespace tavik {

struct GatewayErrors;
struct HttpResponse;

class GatewayAnswer {
public:
    // The answer's JSON. Without `errors.unreadable`, anything but an object
    // reads as the empty object; with it, any JSON value is taken and text that
    // is not JSON fails as unreadable.
    static nlohmann::json read(const HttpResponse& answer, const GatewayErrors& errors);
    // The same, handed to `take`; a JSON type or key error inside `take` fails
    // as unreadable too.
    static void read(const HttpResponse& answer, const GatewayErrors& errors,
                     const std::function<void(const nlohmann::json&)>& take);
    // The body as an object, whatever the status; anything else reads as the
    // empty object.
    static nlohmann::json object(const HttpResponse& answer);
};

}  // namespace tavik
