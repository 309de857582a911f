#include "core/messaging/search_fold.h"

#include "core/util/ascii.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace tavik {
namespace {

bool searchFoldIsAscii(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

// The folded text through ICU: full case folding (so "ß" meets "ss"), then
// decomposed so accents stand apart, without them, recomposed.
std::string searchFoldUnicode(std::string_view text) {
    // fromUTF8 turns every ill-formed sequence into U+FFFD.
    const icu::UnicodeString source = icu::UnicodeString::fromUTF8(icu::StringPiece(
        text.data(), static_cast<int32_t>(std::min<std::size_t>(
                         text.size(), static_cast<std::size_t>(std::numeric_limits<int32_t>::max())))));
    icu::UnicodeString folded(source);
    folded.foldCase(U_FOLD_CASE_DEFAULT);

    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = U_SUCCESS(status) ? icu::Normalizer2::getNFCInstance(status) : nullptr;
    const icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(folded, status) : folded;
    if (U_FAILURE(status)) {
        // Without normalization data the case folding alone still serves.
        std::string out;
        return folded.toUTF8String(out);
    }
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK) bare.append(c);
        i += U16_LENGTH(c);
    }
    const icu::UnicodeString composed = nfc->normalize(bare, status);
    std::string out;
    return (U_SUCCESS(status) ? composed : bare).toUTF8String(out);
}

}  // namespace

std::string SearchFold::fold(std::string_view utf8) {
    if (searchFoldIsAscii(utf8)) return asciiLower(utf8);
    return searchFoldUnicode(utf8);
}

bool SearchFold::contains(std::string_view foldedHaystack, std::string_view foldedNeedle) {
    return foldedNeedle.empty() || foldedHaystack.find(foldedNeedle) != std::string_view::npos;
}

}  // namespace tavik
