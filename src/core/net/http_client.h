#pragma once
// The program's one HTTP layer, over libcurl. Calls block the calling thread
// (never the main thread) until the answer is complete or the transfer fails;
// a stop token ends a transfer at once. TLS peers are always verified.
//
// Transport failures throw `UrlError`; any HTTP status is an answer, not an
// error: the caller decides what a status means.
#include "core/net/url_error.h"

#include <sys/socket.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    Headers headers;
    // Sent as the request body when present (also for an empty string).
    std::optional<std::string> body;

    // Time to establish the connection, TLS included.
    std::chrono::milliseconds connectTimeout{std::chrono::seconds(30)};
    // Longest stretch with no bytes moving either way (the platform's request
    // timeout). Zero: no idle limit.
    std::chrono::milliseconds idleTimeout{std::chrono::seconds(60)};
    // Limit on the whole transfer. Zero: none.
    std::chrono::milliseconds totalTimeout{0};
    // Largest answer body taken, in bytes (after content decoding). Zero: none.
    std::size_t maxResponseBytes = 64u * 1024u * 1024u;

    bool followRedirects = false;
    // Extra certificate authorities to trust, as a PEM file; replaces the
    // process-wide setting for this request.
    std::optional<std::string> caBundlePath;
    // When set, every connection (redirects and re-resolutions included) is
    // opened only to addresses this check accepts.
    std::function<bool(const sockaddr*, socklen_t)> allowAddress;

    std::stop_token stop;
};

struct HttpResponse {
    long status = 0;
    // Names lower-cased, values trimmed, in arrival order (final answer only).
    Headers headers;
    std::string body;

    std::optional<std::string> header(std::string_view name) const;
};

class HttpClient {
public:
    // Status and headers of the answer, before its body.
    using HeadHandler = std::function<void(const HttpResponse& head)>;
    // Receives body bytes as they arrive; returning false stops the transfer,
    // which then fails as cancelled.
    using DataHandler = std::function<bool(std::string_view bytes)>;

    // The whole answer.
    static HttpResponse send(const HttpRequest& request);

    // Streams the body through `onData`; `onHead` (optional) runs once, before
    // the first body bytes (or at the end when there is no body). Returns the
    // status and headers; its body is empty.
    static HttpResponse stream(const HttpRequest& request, const HeadHandler& onHead, const DataHandler& onData);

    // A PEM file of authorities trusted by every request that names none of its
    // own (the test gateway's authority in tests). Empty: the system's store.
    static void setDefaultCaBundle(std::optional<std::string> path);
    static std::optional<std::string> defaultCaBundle();
};

}  // namespace tavik
