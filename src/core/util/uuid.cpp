#include "core/util/uuid.h"

#include <cstdio>
#include <random>

namespace tavik {

std::string uuidV4(UuidCase letters) {
    // std::random_device reads the kernel's random source here (getrandom).
    static thread_local std::random_device source;
    unsigned char b[16];
    for (size_t i = 0; i < sizeof b; i += 4) {
        auto word = source();
        for (size_t k = 0; k < 4; ++k) b[i + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    const char* format = letters == UuidCase::upper
                             ? "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X"
                             : "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x";
    char text[37];
    std::snprintf(text, sizeof text, format, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11],
                  b[12], b[13], b[14], b[15]);
    return text;
}

}  // namespace tavik
