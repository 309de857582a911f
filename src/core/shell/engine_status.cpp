#include "core/shell/engine_status.h"

#include "core/gateway/mind.h"
#include "core/net/http_client.h"
#include "core/net/json_fields.h"
#include "core/util/utf8.h"

#include <netinet/in.h>
#include <nlohmann/json.hpp>

namespace tavik {

namespace {

// Characters that would break the window's one line or change how the text
// around them reads: controls, line and paragraph separators, and the
// direction overrides and isolates.
bool breaksStatusLine(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

// The service's own text as one short line of plain text: every run of such
// characters becomes one space, and the whole line is cut to the cap.
std::string statusLineFrom(const std::string& prefix, const std::string& text) {
    std::u32string line = utf8::decode(prefix);
    bool gap = false;
    for (char32_t c : utf8::decode(text)) {
        if (breaksStatusLine(c)) {
            gap = true;
            continue;
        }
        if (gap && !line.empty() && line.back() != U' ') line.push_back(U' ');
        gap = false;
        line.push_back(c);
    }
    while (!line.empty() && line.back() == U' ') line.pop_back();
    if (line.size() > EngineStatus::kMaxStatusCharacters) {
        line.resize(EngineStatus::kMaxStatusCharacters - 1);
        while (!line.empty() && line.back() == U' ') line.pop_back();
        line.push_back(U'\u2026');
    }
    std::string out;
    for (char32_t c : line) utf8::append(out, c);
    return out;
}

bool isLoopbackV4(const sockaddr* address, socklen_t length) {
    if (address->sa_family != AF_INET || length < static_cast<socklen_t>(sizeof(sockaddr_in))) return false;
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return ntohl(v4->sin_addr.s_addr) == INADDR_LOOPBACK;
}

}  // namespace

bool EngineStatus::brainPresent() { return Mind::lastServed() == Mind::Served::gateway; }

std::optional<std::string> EngineStatus::statusText(long httpStatus, const std::string& body) {
    if (httpStatus != 200 || body.empty()) return std::nullopt;
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (!json.is_object()) return std::nullopt;
    if (auto status = textField(json, "status")) return statusLineFrom("Reachable \u2014 ", *status);
    if (auto ok = boolField(json, "ok")) return *ok ? "Reachable and ready." : "Reachable (starting up).";
    return "Reachable.";
}

std::optional<std::string> EngineStatus::probe(int port, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.method = "GET";
    request.url = "http://127.0.0.1:" + std::to_string(port) + "/brain-status";
    request.connectTimeout = timeout;
    request.totalTimeout = timeout;
    request.followRedirects = false;
    // A status answer is small; anything larger is not the service.
    request.maxResponseBytes = 64 * 1024;
    // This machine only, and never through a proxy.
    request.allowAddress = isLoopbackV4;
    try {
        auto answer = HttpClient::send(request);
        return statusText(answer.status, answer.body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace tavik
