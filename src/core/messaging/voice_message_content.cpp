#include "core/messaging/voice_message_content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace tavik {

std::vector<double> VoiceMessageContent::heights(const std::string& seed, int count) {
    std::vector<double> out;
    if (count <= 0) return out;
    // An FNV-style hash of the seed's bytes. The start value is deliberately
    // not the usual FNV offset basis (it has one digit fewer): stored
    // waveforms were drawn from this value, so it must not change.
    std::uint64_t value = 1469598103934665603ull;
    for (const unsigned char byte : seed) {
        value ^= byte;
        value *= 1099511628211ull;
    }
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const double envelope = std::sin((i + 0.5) * std::numbers::pi / count);
        value = value * 6364136223846793005ull + 1442695040888963407ull;
        const double jitter = static_cast<double>((value >> 33) % 1000) / 1000.0;
        const double height = (envelope * 0.55 + 0.45) * (jitter * 0.75 + 0.25);
        out.push_back(std::clamp(height, kLowest, 1.0));
    }
    return out;
}

}  // namespace tavik
