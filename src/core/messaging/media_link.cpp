#include "core/messaging/media_link.h"

#include "core/messaging/avatar_file.h"
#include "core/platform/url_opener.h"
#include "core/util/ascii.h"

namespace tavik {

bool MediaLink::isWebAddress(const std::string& link) {
    const std::string lower = asciiLower(link);
    std::size_t hostAt = 0;
    if (lower.starts_with("https://")) {
        hostAt = 8;
    } else if (lower.starts_with("http://")) {
        hostAt = 7;
    } else {
        return false;
    }
    for (unsigned char c : link)
        if (c <= 0x20 || c == 0x7f) return false;
    const auto hostEnd = link.find_first_of("/?#", hostAt);
    const std::string host = link.substr(hostAt, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostAt);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

bool MediaLink::openWeb(const std::string& link) {
    if (!isWebAddress(link)) return false;
    return UrlOpener::current().open(link);
}

std::string MediaLink::fileUrl(const std::string& absolutePath) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHexDigits[c >> 4];
            url += kHexDigits[c & 15];
        }
    }
    return url;
}

bool MediaLink::openMedia(const std::string& mediaPath, const std::string& link) {
    if (auto file = AvatarFile::resolve(mediaPath, AvatarFile::kInstagramFolder))
        return UrlOpener::current().open(fileUrl(file->string()));
    return openWeb(link);
}

}  // namespace tavik
