#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mls/bytes.h"

namespace tavik::mls {

std::string hexEncode(ByteView bytes);
// Lower- or upper-case digits, even length; anything else gives no value.
std::optional<Bytes> hexDecode(std::string_view text);
// As hexDecode, but a malformed text throws MlsError(Malformed).
Bytes fromHex(std::string_view text);

}  // namespace tavik::mls
