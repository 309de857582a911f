#include "core/account/base64url.h"

#include <openssl/evp.h>

#include <vector>

namespace tavik {

std::string base64urlEncode(std::string_view bytes) {
    std::vector<unsigned char> encoded(4 * ((bytes.size() + 2) / 3) + 1);
    const int n = EVP_EncodeBlock(encoded.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
    std::string out;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char c = static_cast<char>(encoded[static_cast<std::size_t>(i)]);
        if (c == '=') continue;
        out.push_back(c == '+' ? '-' : c == '/' ? '_' : c);
    }
    return out;
}

std::optional<std::string> base64urlDecode(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::string standard;
    standard.reserve(text.size() + 3);
    for (char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (plain) {
            standard.push_back(c);
        } else if (c == '-') {
            standard.push_back('+');
        } else if (c == '_') {
            standard.push_back('/');
        } else {
            return std::nullopt;
        }
    }
    // A remainder of one character cannot be base64 at all; two and three
    // take "==" and "=".
    const std::size_t rest = standard.size() % 4;
    if (rest == 1) return std::nullopt;
    if (rest != 0) standard.append(4 - rest, '=');

    std::vector<unsigned char> decoded(standard.size() / 4 * 3 + 1);
    const int n = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(standard.data()),
                                  static_cast<int>(standard.size()));
    if (n < 0) return std::nullopt;
    // EVP_DecodeBlock counts the padding as zero bytes; take them off again.
    std::size_t length = static_cast<std::size_t>(n);
    if (rest == 2) length -= 2;
    if (rest == 3) length -= 1;
    if (length == 0) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(decoded.data()), length);
}

}  // namespace tavik
