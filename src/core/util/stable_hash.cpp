#include "core/util/stable_hash.h"

#include <algorithm>

namespace tavik {

std::uint64_t stableHash(std::string_view text) {
    std::uint64_t h = 5381;
    for (char c : text) h = h * 33u + static_cast<unsigned char>(c);
    return h;
}

std::string base36(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    if (value == 0) return "0";
    std::string out;
    while (value > 0) {
        out.push_back(kDigits[value % 36]);
        value /= 36;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::string stableHash36(std::string_view text) { return base36(stableHash(text)); }

std::string contentHash(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    static const char* digits = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[h & 0xf]);
        h >>= 4;
    } while (h);
    return out;
}

}  // namespace tavik
