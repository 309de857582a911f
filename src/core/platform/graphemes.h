#pragma once
// User-perceived characters (extended grapheme clusters): what a person
// counts when a name or a message has a length limit. An emoji with a
// skin-tone modifier or a letter with combining marks is one.
#include <cstddef>
#include <string_view>

namespace tavik {

// Counts the clusters of UTF-8 text; ASCII text counts its bytes (CR LF is
// one cluster, as everywhere else).
std::size_t graphemeCount(std::string_view text);

}  // namespace tavik
