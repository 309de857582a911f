#pragma once
// Links to Instagram posts and reels: their shortcode and the address of
// their cover picture, and the word a shared attachment is shown under.
#include <string>

namespace tavik {

struct IGShareLinks {
    static constexpr const char* kInstagramDomain = "instagram.com";
    static constexpr const char* kInstagramOrigin = "https://www.instagram.com";

    // The post or reel shortcode of a link, "" for any other text.
    static std::string shortcode(const std::string& link);
    // The cover-picture address of a post or reel link, "" without shortcode.
    static std::string coverURL(const std::string& link);
    // The kind word of an attachment type ("ig_reel" is a "Reel", "share" a
    // "Post", "image" a "Photo", "video" a "Video"), exact and case-sensitive;
    // "Attachment" for anything else.
    static std::string label(const std::string& attachmentType);
};

}  // namespace tavik
