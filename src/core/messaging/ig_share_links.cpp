#include "core/messaging/ig_share_links.h"

#include "core/util/utf8.h"

#include <vector>

namespace tavik {

std::string IGShareLinks::shortcode(const std::string& link) {
    auto scheme = link.find("://");
    if (scheme == std::string::npos || scheme == 0) return "";
    std::string rest = link.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? "" : rest.substr(slash);
    if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    const std::string host = authority.substr(0, authority.find(':'));
    const std::string domain = kInstagramDomain;
    if (host.size() < domain.size() || host.compare(host.size() - domain.size(), domain.size(), domain) != 0) return "";

    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at <= path.size()) {
        auto next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        if (next > at) pieces.push_back(path.substr(at, next - at));
        at = next + 1;
    }
    if (pieces.size() < 2) return "";
    const auto& first = pieces[0];
    if (first != "reel" && first != "reels" && first != "p" && first != "tv") return "";
    const auto chars = utf8::decode(pieces[1]);
    if (chars.size() < 5 || chars.size() > 24) return "";
    for (char32_t c : chars) {
        if (c != U'-' && c != U'_' && !utf8::isLetterOrDigit(c)) return "";
    }
    return pieces[1];
}

std::string IGShareLinks::coverURL(const std::string& link) {
    auto code = shortcode(link);
    if (code.empty()) return "";
    return std::string(kInstagramOrigin) + "/p/" + code + "/media/?size=l";
}

std::string IGShareLinks::label(const std::string& attachmentType) {
    if (attachmentType == "ig_reel") return "Reel";
    if (attachmentType == "share") return "Post";
    if (attachmentType == "image") return "Photo";
    if (attachmentType == "video") return "Video";
    return "Attachment";
}

}  // namespace tavik
