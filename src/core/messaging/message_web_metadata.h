#pragma once
// What a message link preview shows, and the two pieces of work the preview
// store hands to others: reading a page's metadata and making a picture's
// thumbnail. Core decodes no images and parses no pages itself; whoever can
// installs the hook.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// Page preview metadata: every field empty when unknown. Addresses are absolute.
struct LinkPreviewMeta {
    std::string title;
    std::string description;
    std::string imageURL;
    std::string iconURL;
    std::string domain;
};

// A decoded thumbnail: premultiplied ARGB32 pixels, rows without padding.
struct WebPreviewImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

struct MessageWebMetadata {
    static constexpr std::size_t kTitleLimit = 180;   // characters
    static constexpr std::size_t kDetailLimit = 260;  // characters

    std::string title;
    std::string detail;
    std::shared_ptr<const WebPreviewImage> image;  // longer side at most 640 pixels
    // Provisional: the page could not be read, a named picture could not be
    // had, or a video share address has no picture yet. Asking again may give more.
    bool shouldRetry = false;

    // The first `count` user-perceived characters of UTF-8 text.
    static std::string firstCharacters(std::string_view text, std::size_t count);
};

class MessageWebHooks {
public:
    static constexpr int kThumbnailSide = 640;

    // The page's metadata from its text and its final address.
    using PageParser = std::function<LinkPreviewMeta(std::string_view html, const std::string& base)>;
    // A thumbnail of the first image in `bytes`, its longer side at most
    // `maxSide`, orientation applied; null when the bytes are no usable picture.
    using Thumbnailer = std::function<std::shared_ptr<const WebPreviewImage>(std::string_view bytes, int maxSide)>;

    // Until a parser is installed a page gives no title, description or
    // picture: its preview shows the host alone.
    static void installPageParser(PageParser parser);
    static LinkPreviewMeta parsePage(std::string_view html, const std::string& base);

    // Until a thumbnailer is installed no picture is made.
    static void installThumbnailer(Thumbnailer thumbnailer);
    static std::shared_ptr<const WebPreviewImage> thumbnail(std::string_view bytes, int maxSide = kThumbnailSide);
};

}  // namespace tavik
