#include "core/team/team_text.h"

namespace tavik {
namespace {

// Horizontal white space in UTF-8: ASCII space and tab, no-break space,
// the Unicode spaces U+2000..U+200A, narrow no-break, medium mathematical
// and ideographic space. Line breaks: LF, VT, FF, CR, NEL, U+2028, U+2029.
std::size_t spaceAt(std::string_view t, std::size_t i, bool lines) {
    auto c = static_cast<unsigned char>(t[i]);
    if (c == ' ' || c == '\t') return 1;
    if (lines && (c == '\n' || c == '\r' || c == '\v' || c == '\f')) return 1;
    auto at = [&](std::size_t k) { return i + k < t.size() ? static_cast<unsigned char>(t[i + k]) : 0; };
    if (c == 0xC2 && (at(1) == 0xA0 || (lines && at(1) == 0x85))) return 2;
    if (c == 0xE2 && at(1) == 0x80) {
        auto d = at(2);
        if (d >= 0x80 && d <= 0x8A) return 3;
        if (d == 0xAF) return 3;
        if (lines && (d == 0xA8 || d == 0xA9)) return 3;
    }
    if (c == 0xE2 && at(1) == 0x81 && at(2) == 0x9F) return 3;
    if (c == 0xE3 && at(1) == 0x80 && at(2) == 0x80) return 3;
    return 0;
}

// Length of the white space that ends at `end` (exclusive), 0 for none.
std::size_t spaceBefore(std::string_view t, std::size_t end, bool lines) {
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        if (spaceAt(t, end - len, lines) == len) return len;
    }
    return 0;
}

}  // namespace

std::string trimmedText(std::string_view text, bool lines) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto n = spaceAt(text, begin, lines);
        if (n == 0) break;
        begin += n;
    }
    std::size_t end = text.size();
    while (end > begin) {
        auto n = spaceBefore(text, end, lines);
        if (n == 0) break;
        end -= n;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string withoutStatus(std::string_view message) {
    std::size_t i = 0;
    while (i < message.size() && ((message[i] >= '0' && message[i] <= '9') || message[i] == ' ')) ++i;
    return std::string(message.substr(i));
}

}  // namespace tavik
