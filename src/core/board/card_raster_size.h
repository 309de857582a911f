#pragma once
// The pixel size of a card's bitmap: the card's points times the raster
// scale, capped so no side passes 4096 pixels and the area stays within
// 8,388,608 (2^23) pixels.
#include <optional>

namespace tavik {

struct CardPixels {
    int width = 0;
    int height = 0;
    bool operator==(const CardPixels&) const = default;
};

struct CardRasterSize {
    static constexpr double maxSide = 4096;
    static constexpr double maxArea = 8388608;

    // None when a side or the scale is not a finite number above 0.
    static std::optional<CardPixels> pixels(double width, double height, double scale);
};

}  // namespace tavik
