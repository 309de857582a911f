#include "core/messaging/voice_note_take.h"

#include <cmath>

namespace tavik {

std::string VoiceNote::Take::packed() const {
    std::string out;
    out.reserve(shape.size());
    for (double level : shape) {
        // NaN compares false both ways and lands on 0.
        const double held = level >= 1 ? 1.0 : (level > 0 ? level : 0.0);
        out += static_cast<char>('0' + static_cast<int>(std::round(held * 9)));
    }
    return out;
}

std::vector<double> VoiceNote::Take::unpack(const std::string& text) {
    std::vector<double> levels;
    levels.reserve(text.size());
    for (char c : text) {
        if (c >= '0' && c <= '9') levels.push_back((c - '0') / 9.0);
    }
    return levels;
}

}  // namespace tavik
