#pragma once
// Share addresses of the Loom video service are previewed from the service's
// oEmbed endpoint (a small JSON reply with the video's title and thumbnail)
// instead of from the share page. The service's domain is a setting whose
// default is its public domain; the "www." form of it counts too.
#include "core/messaging/message_web_metadata.h"
#include "core/messaging/public_preview_request.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class LoomVideoPreview {
public:
    static constexpr const char* kDomainPreference = "tavik.loom.domain";
    static constexpr const char* kDefaultDomain = "loom.com";
    static constexpr const char* kFallbackTitle = "Loom video";

    // The bare domain in use (lower-cased).
    static std::string domain();

    // The oEmbed request address for a share address, or nothing when the
    // address is not one.
    static std::optional<std::string> endpoint(const std::string& url);
    // Downloads and reads the oEmbed reply for a share address. Blocks.
    static std::optional<LinkPreviewMeta> fetch(const std::string& url,
                                                const PublicPreviewRequest::Options& options = {});
    // Downloads the oEmbed reply at an endpoint address and reads it. Blocks.
    static std::optional<LinkPreviewMeta> fetchReply(const std::string& endpointUrl,
                                                     const PublicPreviewRequest::Options& options = {});
    // Reads an oEmbed reply.
    static std::optional<LinkPreviewMeta> parse(std::string_view bytes);
};

}  // namespace tavik
