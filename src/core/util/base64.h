#pragma once
// Standard base64 (RFC 4648, padded, no line breaks). Decoding is strict:
// any character outside the alphabet, a line break, a length that is not a
// multiple of four or a misplaced pad refuses the whole text. The empty
// text decodes to no bytes.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);
// The same decode after dropping every character outside the alphabet and
// the pad ("="), such as the line breaks and spaces other programs wrap long
// texts with; what is left must still be whole, padded base64.
std::optional<std::string> base64DecodeIgnoringUnknown(std::string_view text);

}  // namespace tavik
