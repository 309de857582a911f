#include "core/messaging/message_web_links.h"

#include "core/messaging/message_web_url.h"
#include "core/util/ascii.h"
#include "core/util/utf8.h"

#include <algorithm>

namespace tavik {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() && equalsIgnoringAsciiCase(text.substr(at, prefix.size()), prefix);
}

bool isWordByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c >= 0x80;
}

// Length of the UTF-8 sequence starting at `at`, and its code point (a
// stray byte is one replacement character).
std::size_t codePointAt(std::string_view text, std::size_t at, char32_t& cp) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    if (at + n > text.size() || !utf8::isValid(text.substr(at, n))) n = 1;
    auto decoded = utf8::decode(text.substr(at, n));
    cp = decoded.empty() ? U'\uFFFD' : decoded[0];
    return n;
}

bool endsLink(char32_t cp) {
    if (cp < 0x20 || cp == 0x7F) return true;
    switch (cp) {
        case U'<':
        case U'>':
        case U'"':
        case U'`':
        case U'{':
        case U'}':
        case U'|':
        case U'\\':
        case U'^':
            return true;
        default:
            return utf8::isWhiteSpace(cp) || cp == U'\uFFFD';
    }
}

// Drops what the sentence owns from the end of a candidate: punctuation and
// closing brackets without their opening one inside the link.
std::size_t trimmedLength(std::string_view link) {
    std::size_t n = link.size();
    while (n > 0) {
        const char c = link[n - 1];
        if (std::string_view(".,;:!?'*").find(c) != std::string_view::npos) {
            --n;
            continue;
        }
        const char open = c == ')' ? '(' : c == ']' ? '[' : 0;
        if (open) {
            const auto inside = link.substr(0, n);
            if (std::count(inside.begin(), inside.end(), open) < std::count(inside.begin(), inside.end(), c)) {
                --n;
                continue;
            }
        }
        break;
    }
    return n;
}

}  // namespace

std::vector<MessageWebLink> MessageWebLinks::matches(std::string_view text) {
    std::vector<MessageWebLink> found;
    std::size_t at = 0;
    while (at < text.size()) {
        const bool boundary = at == 0 || !isWordByte(static_cast<unsigned char>(text[at - 1]));
        const bool schemed =
            startsWithIgnoringCase(text, at, "http://") || startsWithIgnoringCase(text, at, "https://");
        // A bare "www." inside a mail address or a longer name is not a link.
        const bool bare = !schemed && startsWithIgnoringCase(text, at, "www.") &&
                          (at == 0 || std::string_view("@./-_:").find(text[at - 1]) == std::string_view::npos);
        if (!boundary || (!schemed && !bare)) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < text.size()) {
            char32_t cp = 0;
            const std::size_t n = codePointAt(text, end, cp);
            if (endsLink(cp)) break;
            end += n;
        }
        const std::string_view candidate = text.substr(at, trimmedLength(text.substr(at, end - at)));
        std::string url = bare ? "http://" + std::string(candidate) : std::string(candidate);
        auto parsed = MessageWebUrl::parse(url);
        if (parsed && parsed->isPlainWeb() && (!bare || parsed->host.size() > 4)) {
            found.push_back({at, candidate.size(), std::move(url)});
            at += std::max<std::size_t>(candidate.size(), 1);
        } else {
            at = std::max(end, at + 1);
        }
    }
    return found;
}

std::vector<std::string> MessageWebLinks::urls(std::string_view text) {
    std::vector<std::string> out;
    for (auto& link : matches(text))
        if (std::find(out.begin(), out.end(), link.url) == out.end()) out.push_back(std::move(link.url));
    return out;
}

std::vector<MessageWebSpan> MessageWebLinks::attributed(std::string_view text) {
    std::vector<MessageWebSpan> spans;
    std::size_t at = 0;
    for (auto& link : matches(text)) {
        if (link.begin > at) spans.push_back({text.substr(at, link.begin - at), std::nullopt});
        spans.push_back({text.substr(link.begin, link.length), std::move(link.url)});
        at = link.begin + link.length;
    }
    if (at < text.size() || spans.empty()) spans.push_back({text.substr(at), std::nullopt});
    return spans;
}

}  // namespace tavik
