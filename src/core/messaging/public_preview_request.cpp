#include "core/messaging/public_preview_request.h"

#include "core/messaging/message_web_url.h"
#include "core/net/http_client.h"
#include "core/net/public_host_guard.h"
#include "core/util/ascii.h"
#include "core/util/locked.h"

#include <algorithm>

namespace tavik {
namespace {

using Steady = std::chrono::steady_clock;

Locked<std::optional<PublicPreviewRequest::HostCheck>>& hostCheckCell() {
    static Locked<std::optional<PublicPreviewRequest::HostCheck>> cell;
    return cell;
}

bool hasUserInfo(const std::string& url) {
    auto parsed = MessageWebUrl::parse(url);
    return !parsed || parsed->hasUserInfo;
}

// The media type without its parameters, lower-cased and trimmed.
std::string mimeType(const HttpResponse& head) {
    std::string type = head.header("content-type").value_or("");
    type = type.substr(0, type.find(';'));
    const auto first = type.find_first_not_of(" \t");
    const auto last = type.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : asciiLower(type.substr(first, last - first + 1));
}

bool fits(const std::string& type, bool image, bool json) {
    if (image) return type.starts_with("image/");
    if (json) return type == "application/json";
    return type == "text/html" || type == "application/xhtml+xml";
}

// One hop: what came back and what was kept of its body.
struct Hop {
    HttpResponse head;
    bool headSeen = false;
    bool capReached = false;
    bool refusedEarly = false;  // status or type already decided the outcome
    std::string body;
};

}  // namespace

void PublicPreviewRequest::setDefaultHostCheck(std::optional<HostCheck> check) {
    hostCheckCell().set(std::move(check));
}

PublicPreviewRequest::HostCheck PublicPreviewRequest::defaultHostCheck() {
    if (auto check = hostCheckCell().get()) return *check;
    return HostCheck{&PublicHost::allows, &PublicHost::allowsAddress};
}

std::optional<PublicPreviewBody> PublicPreviewRequest::read(const std::string& url, std::size_t cap, bool image,
                                                            bool json, const Options& options) {
    if (cap == 0) return std::nullopt;
    const HostCheck hosts = options.hosts ? *options.hosts : defaultHostCheck();
    if (!hosts.allows || !hosts.allowsAddress) return std::nullopt;
    if (hasUserInfo(url) || !hosts.allows(url) || options.stop.stop_requested()) return std::nullopt;

    const bool page = !image && !json;
    const char* accept = image ? "image/*" : json ? "application/json" : "text/html,application/xhtml+xml";
    const auto deadline = Steady::now() + options.limits.whole;
    const auto idle = std::min(options.limits.idle, options.limits.request);

    std::string current = url;
    std::size_t receivedOnTask = 0;
    for (int hop = 0; hop <= kMaxRedirects; ++hop) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
        if (left.count() <= 0) return std::nullopt;

        HttpRequest request;
        request.url = current;
        request.headers = {{"User-Agent", kUserAgent}, {"Accept", accept}};
        request.connectTimeout = left;
        request.idleTimeout = idle;
        request.totalTimeout = left;
        // A picture or JSON body that reaches its cap is refused; curl then
        // refuses one announced as longer before reading any of it.
        request.maxResponseBytes = page ? 0 : cap - 1;
        request.followRedirects = false;
        request.allowAddress = hosts.allowsAddress;
        request.stop = options.stop;

        Hop h;
        auto onHead = [&](const HttpResponse& head) {
            h.head = head;
            h.headSeen = true;
        };
        auto onData = [&](std::string_view bytes) {
            receivedOnTask += bytes.size();
            const long status = h.head.status;
            if (status < 200 || status > 299) {
                // A redirect's or an error's body is never used.
                h.refusedEarly = true;
                return false;
            }
            if (!fits(mimeType(h.head), image, json)) {
                h.refusedEarly = true;
                return false;
            }
            if (h.body.empty()) h.body.reserve(std::min(cap, kPageCap));
            const std::size_t room = cap - h.body.size();
            if (bytes.size() >= room) {
                h.body.append(bytes.substr(0, room));
                h.capReached = true;
                return false;
            }
            h.body.append(bytes);
            return true;
        };

        try {
            HttpResponse done = HttpClient::stream(request, onHead, onData);
            if (!h.headSeen) h.head = done;
        } catch (...) {
            // Stopping at a page's cap ends the transfer on purpose; a stop
            // request always wins over it.
            if (options.stop.stop_requested()) return std::nullopt;
            if (!(h.capReached && page) && !h.refusedEarly) return std::nullopt;
        }
        if (options.stop.stop_requested()) return std::nullopt;

        const long status = h.head.status;
        if (status >= 300 && status <= 399) {
            auto location = h.head.header("location");
            if (!location || location->empty() || receivedOnTask >= kRedirectByteLimit) return std::nullopt;
            auto next = MessageWebUrl::resolve(current, *location);
            if (!next || hasUserInfo(*next) || !hosts.allows(*next)) return std::nullopt;
            current = *next;
            continue;
        }
        if (status < 200 || status > 299) return std::nullopt;
        if (!fits(mimeType(h.head), image, json)) return std::nullopt;
        if (h.capReached && !page) return std::nullopt;
        // Every address requested passed the host check before it went out,
        // the final one included.
        return PublicPreviewBody{std::move(h.body), current};
    }
    return std::nullopt;
}

}  // namespace tavik
