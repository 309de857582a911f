#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mls/bytes.h"

namespace tavik::mls {

// RFC 4648 standard alphabet, always padded.
std::string base64Encode(ByteView bytes);

// Strict reading: standard alphabet only, length a multiple of four, exactly
// the canonical padding, and unused trailing bits zero. Two texts that decode
// to the same bytes are therefore always the same text.
std::optional<Bytes> base64Decode(std::string_view text);

}  // namespace tavik::mls
