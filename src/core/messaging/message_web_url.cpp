#include "core/messaging/message_web_url.h"

#include "core/util/ascii.h"

#include <curl/curl.h>

#include <memory>

namespace tavik {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

std::optional<std::string> part(CURLU* u, CURLUPart which, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(u, which, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string text(out);
    curl_free(out);
    return text;
}

}  // namespace

std::optional<MessageWebUrl> MessageWebUrl::parse(const std::string& text) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    MessageWebUrl url;
    url.text = text;
    url.scheme = asciiLower(part(u.get(), CURLUPART_SCHEME).value_or(""));
    if (url.scheme.empty()) return std::nullopt;
    url.host = asciiLower(part(u.get(), CURLUPART_HOST).value_or(""));
    url.hasUserInfo = part(u.get(), CURLUPART_USER).has_value() || part(u.get(), CURLUPART_PASSWORD).has_value();
    url.hasPort = part(u.get(), CURLUPART_PORT).has_value();
    const std::string raw = part(u.get(), CURLUPART_PATH).value_or("");
    if (auto decoded = part(u.get(), CURLUPART_PATH, CURLU_URLDECODE)) {
        url.path = *decoded;
    } else {
        url.path = raw;
        url.pathDecodes = false;
    }
    return url;
}

std::optional<std::string> MessageWebUrl::resolve(const std::string& base, const std::string& reference) {
    UrlHandle u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    if (curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::nullopt;
    return part(u.get(), CURLUPART_URL);
}

}  // namespace tavik
