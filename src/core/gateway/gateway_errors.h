#pragma once
// How one caller of the gateway (or of one of the maker's services) reports
// what went wrong, as data: the request builder and the answer decoder throw
// from it, so every caller shares one path and differs only in these texts.
//
// A failure in the domain "tavik.url" is thrown as `UrlError` with its code's
// own text, as the HTTP layer throws it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

// Why a request could not be made; nothing was sent.
enum class GatewayFault {
    noAddress,   // the gateway base address is empty
    badAddress,  // not an http(s) URL, or plain http to another machine
    notHttps,    // a request that goes only over https met another base address
    noToken,     // nobody is signed in
    badBody,     // the body cannot be written as JSON
};

struct GatewayFailure {
    std::string domain;
    // Nothing: the answer's HTTP status.
    std::optional<int> code;
    // "{status}" stands for the answer's status, "{error}" for its "error" text.
    std::string text;
};

struct GatewayErrors {
    // Before sending, the first listed fault that applies wins. A fault of the
    // body that is not listed passes the JSON error through; any other fault
    // that is not listed fails as "gateway not configured".
    std::vector<std::pair<GatewayFault, GatewayFailure>> refusals;
    // An answer whose status is not 200.
    GatewayFailure refused;
    // Stands for "{error}" when the answer has no "error" text.
    std::string errorFallback;
    // An accepted answer that is not JSON, or not the JSON the caller reads.
    // Nothing: such an answer reads as the empty object.
    std::optional<GatewayFailure> unreadable;

    [[noreturn]] void raise(const GatewayFailure& failure, long status = 0,
                            const std::optional<std::string>& errorText = std::nullopt) const;
    [[noreturn]] void raise(GatewayFault fault) const;
    const GatewayFailure* refusal(GatewayFault fault) const;
};

}  // namespace tavik
