#include "core/messaging/tapped_text.h"

#include "core/util/utf8.h"

#include <string_view>

namespace tavik {
namespace {

constexpr std::string_view kButtonMarker = "[button: ";
constexpr std::string_view kReplyMarker = "[reply: ";

// The title when `line` is exactly one marker of this kind.
bool tappedMarkerTitle(std::string_view line, std::string_view marker, std::string& title) {
    if (line.size() < marker.size() + 1 || line.substr(0, marker.size()) != marker || line.back() != ']') return false;
    title = std::string(line.substr(marker.size(), line.size() - marker.size() - 1));
    return true;
}

}  // namespace

TappedText TappedText::parse(const std::string& text) {
    TappedText out;
    std::string ordinary;
    bool first = true;
    std::size_t at = 0;
    while (true) {
        const auto end = text.find('\n', at);
        const std::string_view line =
            std::string_view(text).substr(at, end == std::string::npos ? std::string::npos : end - at);
        const auto begin = line.find_first_not_of(" \t");
        const std::string_view trimmed = begin == std::string_view::npos
                                             ? std::string_view()
                                             : line.substr(begin, line.find_last_not_of(" \t") - begin + 1);
        std::string title;
        if (tappedMarkerTitle(trimmed, kButtonMarker, title)) {
            out.buttons.push_back(title);
        } else if (tappedMarkerTitle(trimmed, kReplyMarker, title)) {
            out.replies.push_back(title);
        } else {
            if (!first) ordinary += '\n';
            ordinary += line;
            first = false;
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
    out.body = utf8::trimmed(ordinary);
    return out;
}

bool TappedText::carriesTaps(const std::string& text) {
    return text.find(kButtonMarker) != std::string::npos || text.find(kReplyMarker) != std::string::npos;
}

}  // namespace tavik
