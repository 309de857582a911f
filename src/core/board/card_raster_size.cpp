#include "core/board/card_raster_size.h"

#include <algorithm>
#include <cmath>

namespace tavik {

std::optional<CardPixels> CardRasterSize::pixels(double width, double height, double scale) {
    for (double v : {width, height, scale})
        if (!std::isfinite(v) || !(v > 0)) return std::nullopt;
    const double s = std::min({scale, maxSide / width, maxSide / height});
    const double pw = width * s;
    const double ph = height * s;
    const double f = std::min(std::sqrt(maxArea / (pw * ph)), 1.0);
    // Both sides are at most 4096 here, so the casts cannot overflow.
    return CardPixels{std::max(1, static_cast<int>(std::floor(pw * f))),
                      std::max(1, static_cast<int>(std::floor(ph * f)))};
}

}  // namespace tavik
