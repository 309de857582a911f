#pragma once
// The inbox search's comparison: ignoring case and diacritics, so "zoe" finds
// "Zoë" and "strasse" finds "Straße". Texts are folded once (the inbox folds
// every row's name, handle and preview when it loads) and then compared as
// plain bytes.
#include <string>
#include <string_view>

namespace tavik {

struct SearchFold {
    // Full case folding, then the text without its nonspacing marks, in
    // composed form. ASCII text takes a fast path with the same answer.
    // Bytes that are not UTF-8 become replacement characters.
    static std::string fold(std::string_view utf8);
    // Whether the folded needle occurs in the folded haystack; an empty
    // needle is in every text.
    static bool contains(std::string_view foldedHaystack, std::string_view foldedNeedle);
};

}  // namespace tavik
