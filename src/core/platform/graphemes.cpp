#include "core/platform/graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

#include <memory>

namespace tavik {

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
    UErrorCode status = U_ZERO_ERROR;
    // A character iterator is costly to make and not thread-safe: one per thread.
    thread_local std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (!it) return static_cast<std::size_t>(u.countChar32());
    it->setText(u);
    std::size_t count = 0;
    for (it->first(); it->next() != icu::BreakIterator::DONE;) ++count;
    return count;
}

}  // namespace tavik
