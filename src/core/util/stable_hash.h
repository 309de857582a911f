#pragma once
// The one hash that stored identifiers are built from (person and thread ids,
// avatar seeds, device tags). It must give the same value on every run and
// every machine, so it is a fixed djb2 over UTF-8 bytes, never std::hash.
#include <cstdint>
#include <string>
#include <string_view>

namespace tavik {

// djb2 over the bytes of `text` (UTF-8): h = 5381, then h = h * 33 + byte,
// wrapping modulo 2^64.
std::uint64_t stableHash(std::string_view text);

// `value` in base 36 with the digits 0-9 and a-z, no padding, no sign.
std::string base36(std::uint64_t value);

// base36(stableHash(text)): the form identifiers use.
std::string stableHash36(std::string_view text);

// A name for a piece of content: 64-bit FNV-1a (standard offset basis and
// prime) over the bytes, in lower-case hexadecimal without leading zeros.
// Blob files and the knowledge index name content with it.
std::string contentHash(std::string_view text);

}  // namespace tavik
