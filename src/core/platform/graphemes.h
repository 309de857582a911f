#pragma once
// User-perceived characters (extended grapheme clusters): what a person
// counts when a name or a message has a length limit. An emoji with a
// skin-tone modifier or a letter with combining marks is one.
#include <cstddef>
#include <string_view>
#include <vector>

namespace tavik {

// Counts the clusters of UTF-8 text; ASCII text counts its bytes (CR LF is
// one cluster, as everywhere else).
std::size_t graphemeCount(std::string_view text);

// The clusters of UTF-8 text in order, as pieces of it. Text that is not
// UTF-8 is cut after each byte that does not start a well-formed sequence.
std::vector<std::string_view> graphemeClusters(std::string_view text);

}  // namespace tavik
