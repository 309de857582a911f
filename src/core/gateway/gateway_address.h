#pragma once
// Checks on the address a gateway request is sent to. The token, sign-in codes
// and verifiers travel in these requests, so they go only over HTTPS, or over
// plain HTTP to this machine itself (a local development gateway).
//
// The base address is the preference "tavik.gateway.url" when it is a
// non-empty string, else the built-in address; it is read anew on every use.
#include <string>

namespace tavik {

class GatewayAddress {
public:
    static constexpr const char* kPreferenceKey = "tavik.gateway.url";

    static std::string base();
    static std::string builtIn();
    // Where the Instagram paths ("/ig/...") go: the preference
    // "tavik.gateway.ig.url" when it is a non-empty string, else the built-in
    // address. The user's override of the gateway base never moves them.
    static constexpr const char* kInstagramPreferenceKey = "tavik.gateway.ig.url";
    static std::string instagram();
    // `base` and `path` with the slashes at the end of `base` dropped, for the
    // services that join that way (the gateway call itself joins as text).
    static std::string join(std::string base, const std::string& path);

    // True when the text parses as an absolute http or https URL with a host.
    static bool isValidUrl(const std::string& text);
    // True for an https URL, or an http URL whose host is a loopback address
    // (127.0.0.0/8, ::1) or "localhost". False for anything that does not parse.
    static bool isSafeForCredentials(const std::string& url);
    // The URL's host is this machine's loopback.
    static bool isLoopbackHost(const std::string& host);
};

}  // namespace tavik
