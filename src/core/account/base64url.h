#pragma once
// Unpadded base64url (RFC 4648, section 5), the encoding of every binary
// value in WebAuthn's JSON.
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

std::string base64urlEncode(std::string_view bytes);
// The bytes, or nothing when the text is empty, holds anything but the
// base64url alphabet, or does not decode to at least one byte.
std::optional<std::string> base64urlDecode(std::string_view text);

}  // namespace tavik
