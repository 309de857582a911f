#include "core/gateway/gateway_address.h"

#include "core/platform/preferences.h"
#include "core/util/ascii.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>
#include <optional>

#ifndef TAVIK_GATEWAY_URL
#define TAVIK_GATEWAY_URL "https://gateway.tavikapp.com"
#endif

namespace tavik {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

struct Parsed {
    std::string scheme;
    std::string host;
};

std::optional<Parsed> parse(const std::string& text) {
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return std::nullopt;
    Parsed out;
    char* part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &part, 0) != CURLUE_OK || !part) return std::nullopt;
    out.scheme = part;
    curl_free(part);
    part = nullptr;
    if (curl_url_get(url.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK || !part) return std::nullopt;
    out.host = part;
    curl_free(part);
    if (out.host.empty() || (out.scheme != "http" && out.scheme != "https")) return std::nullopt;
    return out;
}

}  // namespace

std::string GatewayAddress::builtIn() { return TAVIK_GATEWAY_URL; }

std::string GatewayAddress::base() {
    auto stored = Preferences::standard().string(kPreferenceKey);
    if (stored && !stored->empty()) return *stored;
    return builtIn();
}

std::string GatewayAddress::instagram() {
    auto stored = Preferences::standard().string(kInstagramPreferenceKey);
    if (stored && !stored->empty()) return *stored;
    return builtIn();
}

std::string GatewayAddress::join(std::string base, const std::string& path) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + path;
}

bool GatewayAddress::isValidUrl(const std::string& text) { return parse(text).has_value(); }

bool GatewayAddress::isLoopbackHost(const std::string& hostText) {
    std::string host = asciiLower(hostText);
    if (host == "localhost") return true;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
    return false;
}

bool GatewayAddress::isSafeForCredentials(const std::string& url) {
    auto parsed = parse(url);
    if (!parsed) return false;
    if (parsed->scheme == "https") return true;
    return isLoopbackHost(parsed->host);
}

}  // namespace tavik
