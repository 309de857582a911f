#include "core/messaging/loom_video_preview.h"

#include "core/messaging/message_web_url.h"
#include "core/platform/preferences.h"
#include "core/util/ascii.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <vector>

namespace tavik {
namespace {

bool isHexId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

// Everything but the unreserved characters escaped, as a query value needs.
std::string percentEncoded(const std::string& text) {
    char* escaped = curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace

std::string LoomVideoPreview::domain() {
    auto set = Preferences::standard().string(kDomainPreference);
    std::string value = asciiLower(set.value_or(""));
    return value.empty() ? std::string(kDefaultDomain) : value;
}

std::optional<std::string> LoomVideoPreview::endpoint(const std::string& url) {
    auto parsed = MessageWebUrl::parse(url);
    if (!parsed) return std::nullopt;
    if (parsed->scheme != "https" && parsed->scheme != "http") return std::nullopt;
    const std::string bare = domain();
    if (parsed->host != bare && parsed->host != "www." + bare) return std::nullopt;
    if (parsed->hasUserInfo || parsed->hasPort || !parsed->pathDecodes) return std::nullopt;

    std::vector<std::string_view> pieces;
    std::string_view path = parsed->path;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const auto piece = path.substr(0, slash);
        if (!piece.empty()) pieces.push_back(piece);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    if (pieces.size() != 2) return std::nullopt;
    if (pieces[0] != "share" && pieces[0] != "embed") return std::nullopt;
    if (!isHexId(pieces[1])) return std::nullopt;

    const std::string share = "https://www." + bare + "/share/" + std::string(pieces[1]);
    return "https://www." + bare + "/v1/oembed?url=" + percentEncoded(share);
}

std::optional<LinkPreviewMeta> LoomVideoPreview::fetch(const std::string& url,
                                                       const PublicPreviewRequest::Options& options) {
    auto request = endpoint(url);
    if (!request) return std::nullopt;
    return fetchReply(*request, options);
}

std::optional<LinkPreviewMeta> LoomVideoPreview::fetchReply(const std::string& endpointUrl,
                                                            const PublicPreviewRequest::Options& options) {
    auto body = PublicPreviewRequest::read(endpointUrl, PublicPreviewRequest::kJsonCap, false, true, options);
    if (!body) return std::nullopt;
    return parse(body->bytes);
}

std::optional<LinkPreviewMeta> LoomVideoPreview::parse(std::string_view bytes) {
    const auto reply = nlohmann::json::parse(bytes, nullptr, false);
    if (reply.is_discarded() || !reply.is_object()) return std::nullopt;
    auto text = [&](const char* name) -> const std::string* {
        auto it = reply.find(name);
        return it != reply.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
    };
    const auto* type = text("type");
    const auto* provider = text("provider_name");
    const auto* title = text("title");
    const auto* thumbnail = text("thumbnail_url");
    if (!type || *type != "video" || !provider || *provider != "Loom" || !title || !thumbnail) return std::nullopt;
    // The scheme exactly as written: an upper-case "HTTPS" is not taken.
    if (!thumbnail->starts_with("https:")) return std::nullopt;
    auto picture = MessageWebUrl::parse(*thumbnail);
    if (!picture || picture->scheme != "https" || picture->hasUserInfo) return std::nullopt;

    LinkPreviewMeta meta;
    meta.title = MessageWebMetadata::firstCharacters(*title, MessageWebMetadata::kTitleLimit);
    meta.imageURL = *thumbnail;
    meta.domain = domain();
    return meta;
}

}  // namespace tavik
