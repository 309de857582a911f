#pragma once
// The waveform a voice message shows when it carries no recorded levels: a
// stable pseudo-random shape derived from a seed (a message passes its id),
// so a message keeps the same bars across redraws and launches.
#include <string>
#include <vector>

namespace tavik {

class VoiceMessageContent {
public:
    VoiceMessageContent() = delete;

    static constexpr double kLowest = 0.18;

    // `count` bar heights, each in 0.18...1, taller towards the middle;
    // empty when `count` is 0 or less. The same seed and count always give
    // the same heights.
    static std::vector<double> heights(const std::string& seed, int count);
};

}  // namespace tavik
