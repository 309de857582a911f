#pragma once
// Bytes as lower-case hexadecimal, two digits a byte, no separators: the
// form digests are compared and stored in.
#include <cstddef>
#include <string>
#include <string_view>

namespace tavik {

inline std::string hexLower(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 15]);
    }
    return out;
}

inline std::string hexLower(std::string_view bytes) {
    return hexLower(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace tavik
