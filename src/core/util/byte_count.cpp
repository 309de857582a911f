#include "core/util/byte_count.h"

#include <array>
#include <charconv>
#include <cmath>

namespace tavik {

std::string fileByteCount(std::int64_t bytes) {
    if (bytes == 0) return "Zero KB";
    const bool negative = bytes < 0;
    // The magnitude as a double: exact up to 2^53, plenty for a size text.
    const double magnitude = negative ? -static_cast<double>(bytes) : static_cast<double>(bytes);
    const std::string sign = negative ? "-" : "";
    if (magnitude < 1000) {
        const auto whole = static_cast<long long>(magnitude);
        return sign + std::to_string(whole) + (whole == 1 ? " byte" : " bytes");
    }
    struct Unit {
        const char* name;
        int decimals;
    };
    static constexpr std::array<Unit, 6> kUnits = {{{"KB", 0}, {"MB", 1}, {"GB", 2}, {"TB", 2}, {"PB", 2}, {"EB", 2}}};
    double value = magnitude / 1000;
    std::size_t unit = 0;
    for (;;) {
        const double scale = std::pow(10.0, kUnits[unit].decimals);
        const double rounded = std::round(value * scale) / scale;
        // 999,999 bytes rounds to 1,000 KB: say 1 MB instead.
        if (rounded >= 1000 && unit + 1 < kUnits.size()) {
            value /= 1000;
            ++unit;
            continue;
        }
        // Not printf: the program's locale must not turn the point into a comma.
        char text[64];
        const auto end =
            std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, kUnits[unit].decimals).ptr;
        std::string number(text, end);
        if (number.find('.') != std::string::npos) {
            while (number.back() == '0') number.pop_back();
            if (number.back() == '.') number.pop_back();
        }
        return sign + number + " " + kUnits[unit].name;
    }
}

}  // namespace tavik
