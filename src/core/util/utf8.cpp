#include "core/util/utf8.h"

#include <algorithm>
#include <clocale>
#include <cwctype>

#include <locale.h>

namespace tavik::utf8 {
namespace {

// Length and value of the well-formed sequence at `i`; 0 when there is none.
size_t sequence(std::string_view s, size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t more;
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    if ((c & 0xE0) == 0xC0)
        more = 1, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        more = 2, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        more = 3, cp = c & 0x07;
    else
        return 0;
    if (i + more >= s.size()) return 0;
    for (size_t k = 1; k <= more; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    if ((more == 1 && cp < 0x80) || (more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000)) return 0;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return more + 1;
}

// The C.UTF-8 locale carries the Unicode character tables; null when the
// system lacks it.
locale_t unicodeLocale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

}  // namespace

bool isValid(std::string_view bytes) {
    char32_t cp;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = sequence(bytes, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::u32string decode(std::string_view bytes, char32_t replacement) {
    std::u32string out;
    char32_t cp;
    for (size_t i = 0; i < bytes.size();) {
        size_t n = sequence(bytes, i, cp);
        if (n == 0) {
            out.push_back(replacement);
            ++i;
        } else {
            out.push_back(cp);
            i += n;
        }
    }
    return out;
}

std::optional<std::string> fromUtf16le(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return std::nullopt;
    auto unitAt = [&](size_t i) -> char32_t {
        return static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= bytes.size()) return std::nullopt;
            char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            append(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return std::nullopt;
        } else {
            append(out, unit);
        }
    }
    return out;
}

std::string_view prefix(std::string_view bytes, std::size_t count) {
    std::size_t chars = 0, i = 0;
    while (i < bytes.size() && chars < count) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        std::size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        i += length;
        ++chars;
    }
    return bytes.substr(0, std::min(i, bytes.size()));
}

bool isWhiteSpace(char32_t c, bool lines) {
    if (c == U' ' || c == U'\t' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
        c == 0x205F || c == 0x3000)
        return true;
    return lines && ((c >= U'\n' && c <= U'\r') || c == 0x85 || c == 0x2028 || c == 0x2029);
}

std::string trimmed(std::string_view text, bool lines) {
    // Positions of each character, so the ends move by whole sequences and
    // whatever lies between is returned untouched.
    std::size_t begin = text.size(), end = 0;
    char32_t cp;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = sequence(text, i, cp);
        if (n == 0) n = 1, cp = 0xFFFD;
        if (!isWhiteSpace(cp, lines)) {
            begin = std::min(begin, i);
            end = i + n;
        }
        i += n;
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

char32_t lower(char32_t c) {
    if (c < 0x80) return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
    const locale_t locale = unicodeLocale();
    return locale ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale)) : c;
}

std::string lower(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : decode(text)) append(out, lower(c));
    return out;
}

bool isLetterOrDigit(char32_t c) {
    if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
    const locale_t locale = unicodeLocale();
    return locale && iswalnum_l(static_cast<wint_t>(c), locale) != 0;
}

}  // namespace tavik::utf8
