#include "core/net/public_host_guard.h"

#include "core/net/http_client.h"
#include "core/util/ascii.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <cstring>

namespace tavik {
namespace {

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

bool privateV4(const unsigned char* b) {
    const unsigned a = b[0], second = b[1], c = b[2];
    switch (a) {
        case 0:
        case 10:
        case 127:
            return true;
        case 100:
            return second >= 64 && second <= 127;
        case 169:
            return second == 254;
        case 172:
            return second >= 16 && second <= 31;
        case 192:
            return second == 168 || (second == 0 && c == 0);
        case 198:
            return second == 18 || second == 19;  // benchmarking, 198.18.0.0/15
        default:
            return a >= 224;
    }
}

bool privateV6(const unsigned char* b) {
    static const unsigned char zero[12] = {};
    static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(b, mapped, 12) == 0) return privateV4(b + 12);
    // ::/96 holds the unspecified address, loopback and the old IPv4-compatible form.
    if (std::memcmp(b, zero, 12) == 0) return true;
    if ((b[0] & 0xfe) == 0xfc) return true;                                         // fc00::/7 unique local
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;                         // fe80::/10 link-local
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return true;                         // fec0::/10 old site-local
    if (b[0] == 0xff) return true;                                                  // ff00::/8 multicast
    if (b[0] == 0x00 && b[1] == 0x64 && b[2] == 0xff && b[3] == 0x9b) return true;  // 64:ff9b::/32 NAT64
    if (b[0] == 0x20 && b[1] == 0x02) return true;                                  // 2002::/16 6to4, embeds IPv4
    if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0 && b[3] == 0) return true;        // 2001::/32 Teredo, embeds IPv4
    return false;
}

}  // namespace

bool PublicHost::isPrivate(const std::string& text) {
    const std::string address = asciiLower(text);
    if (address.find(':') != std::string::npos) {
        auto bare = address.substr(0, address.find('%'));
        in6_addr v6{};
        if (inet_pton(AF_INET6, bare.c_str(), &v6) != 1) return true;
        return privateV6(v6.s6_addr);
    }
    // Only the plain dotted form is read; anything else cannot be judged and is private.
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) != 1) return true;
    return privateV4(reinterpret_cast<const unsigned char*>(&v4.s_addr));
}

std::optional<std::string> PublicHost::literal(const std::string& host) {
    auto begin = host.find_first_not_of("[]");
    if (begin == std::string::npos) return std::nullopt;
    auto end = host.find_last_not_of("[]");
    std::string trimmed = host.substr(begin, end - begin + 1);
    if (trimmed.find(':') != std::string::npos) return trimmed;
    int pieces = 0;
    size_t at = 0;
    while (at <= trimmed.size()) {
        size_t dot = trimmed.find('.', at);
        std::string piece = trimmed.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        at = dot == std::string::npos ? trimmed.size() + 1 : dot + 1;
        if (piece.empty()) continue;
        if (piece.size() > 3 || piece.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
        if (piece.size() > 1 && piece[0] == '0') return std::nullopt;
        if (std::stoi(piece) > 255) return std::nullopt;
        ++pieces;
    }
    if (pieces != 4) return std::nullopt;
    return trimmed;
}

bool PublicHost::allows(const std::string& url) {
    CURLU* u = curl_url();
    if (!u) return false;
    std::string scheme, host;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* part = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) scheme = asciiLower(part);
        curl_free(part);
        part = nullptr;
        if (curl_url_get(u, CURLUPART_HOST, &part, 0) == CURLUE_OK) host = asciiLower(part);
        curl_free(part);
    }
    curl_url_cleanup(u);
    if (scheme != "http" && scheme != "https") return false;
    if (host.empty()) return false;
    if (host == "localhost" || endsWith(host, ".local") || endsWith(host, ".internal")) return false;
    if (auto lit = literal(host)) return !isPrivate(*lit);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    bool any = false;
    bool refused = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        char text[1025];
        if (getnameinfo(a->ai_addr, a->ai_addrlen, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) continue;
        any = true;
        if (isPrivate(text)) {
            refused = true;
            break;
        }
    }
    freeaddrinfo(found);
    return any && !refused;
}

bool PublicHost::allowsAddress(const sockaddr* address, socklen_t length) {
    if (!address) return false;
    char text[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET && length >= static_cast<socklen_t>(sizeof(sockaddr_in))) {
        auto* in = reinterpret_cast<const sockaddr_in*>(address);
        if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) return false;
    } else if (address->sa_family == AF_INET6 && length >= static_cast<socklen_t>(sizeof(sockaddr_in6))) {
        auto* in6 = reinterpret_cast<const sockaddr_in6*>(address);
        if (!inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text)) return false;
    } else {
        return false;  // a local socket or anything else: never a public host
    }
    return !isPrivate(text);
}

void PublicHost::guard(HttpRequest& request) { request.allowAddress = &PublicHost::allowsAddress; }

}  // namespace tavik
