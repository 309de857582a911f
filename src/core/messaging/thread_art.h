#pragma once
// The pictures the newest lines of a conversation will show, with the box each
// row gives its picture slot, so they can be decoded before the rows ask.
// Pure: reads only the items.
#include "core/messaging/transcript_query.h"

#include <string>
#include <vector>

namespace tavik {

struct ThreadArt {
    ThreadArt() = delete;

    struct Want {
        std::string path;
        double width = 0;
        double height = 0;
        bool operator==(const Want&) const = default;
    };

    // Day and system lines give nothing; a message gives its link card
    // first, then its media picture by kind.
    static std::vector<Want> wants(const std::vector<TranscriptItem>& items);

    // The boxes the rows show these pictures at.
    static constexpr double kCardWidth = 260, kCardHeight = 195;
    static constexpr double kStoryWidth = 155, kStoryHeight = 240;
    static constexpr double kShareWidth = 244, kShareHeight = 305;
    static constexpr double kMediaWidth = 244, kMediaHeight = 390.4;  // 1.6 times the width
};

}  // namespace tavik
