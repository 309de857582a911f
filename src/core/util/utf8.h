#pragma once
// UTF-8 helpers shared by the readers and reporters that handle outside text.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavik::utf8 {

// Strict: no overlong forms, surrogates or values past U+10FFFF.
bool isValid(std::string_view bytes);

void append(std::string& out, char32_t codePoint);

// Lenient: each byte that does not start a well-formed sequence becomes `replacement`.
std::u32string decode(std::string_view bytes, char32_t replacement = U'\uFFFD');

// The first `count` characters of the text (all of it when shorter), never
// cutting a sequence in two; a stray byte counts as one character.
std::string_view prefix(std::string_view bytes, std::size_t count);

// UTF-16 little-endian text as UTF-8; nothing for an odd length or an unpaired surrogate.
std::optional<std::string> fromUtf16le(std::string_view bytes);

// Unicode white space (category Zs and tab); line breaks (LF, VT, FF, CR,
// NEL, U+2028, U+2029) count only when `lines` is set.
bool isWhiteSpace(char32_t c, bool lines = true);

// The text without white space at either end; inner text, stray bytes
// included, stays as it was.
std::string trimmed(std::string_view text, bool lines = true);

// Unicode simple lower-casing, code point by code point, whatever the
// process's own locale; ASCII only where the system has no Unicode tables.
char32_t lower(char32_t c);
// Bytes that are not UTF-8 come out as replacement characters.
std::string lower(std::string_view text);

// A Unicode letter or digit, whatever the process's own locale.
bool isLetterOrDigit(char32_t c);

}  // namespace tavik::utf8
