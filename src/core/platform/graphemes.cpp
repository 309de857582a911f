#include "core/platform/graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace tavik {

namespace {

// A character iterator is costly to make and not thread-safe: one per thread.
icu::BreakIterator* characterBreaks() {
    UErrorCode status = U_ZERO_ERROR;
    thread_local std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    return it.get();
}

}  // namespace

std::size_t graphemeCount(std::string_view text) {
    bool ascii = true;
    bool crlf = false;
    for (std::size_t i = 0; i < text.size() && ascii; ++i) {
        ascii = static_cast<unsigned char>(text[i]) < 0x80;
        crlf = crlf || (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    }
    if (ascii && !crlf) return text.size();
    const icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    auto* it = characterBreaks();
    if (!it) return static_cast<std::size_t>(u.countChar32());
    it->setText(u);
    std::size_t count = 0;
    for (it->first(); it->next() != icu::BreakIterator::DONE;) ++count;
    return count;
}

std::vector<std::string_view> graphemeClusters(std::string_view text) {
    std::vector<std::string_view> out;
    // UTF-8 offsets of the UTF-16 units, so breaks map back onto the text.
    icu::UnicodeString u;
    std::vector<std::size_t> byteAt;
    for (std::size_t i = 0; i < text.size();) {
        UChar32 c = 0;
        auto start = static_cast<int32_t>(i);
        int32_t next = start;
        U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), next, static_cast<int32_t>(text.size()), c);
        if (c < 0) c = 0xFFFD;
        u.append(c);
        while (byteAt.size() < static_cast<std::size_t>(u.length())) byteAt.push_back(i);
        i = static_cast<std::size_t>(next);
    }
    byteAt.push_back(text.size());
    auto* it = characterBreaks();
    if (!it) {
        for (std::size_t k = 0; k + 1 < byteAt.size(); ++k)
            if (byteAt[k] != byteAt[k + 1]) out.push_back(text.substr(byteAt[k], byteAt[k + 1] - byteAt[k]));
        return out;
    }
    it->setText(u);
    for (int32_t from = it->first(), to = it->next(); to != icu::BreakIterator::DONE; from = to, to = it->next())
        out.push_back(text.substr(byteAt[from], byteAt[to] - byteAt[from]));
    return out;
}

}  // namespace tavik
