// The pixel size of a card bitmap: the side and area caps, and no size for
// input that is not a positive finite number.
#include "core/board/card_raster_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace tavik::test {
namespace {

TEST(CardRasterSizeTest, CapsTheSideAndTheArea) {
    // Area-capped, then side-capped.
    EXPECT_EQ(CardRasterSize::pixels(468, 368, 8), (CardPixels{3266, 2568}));
    EXPECT_EQ(CardRasterSize::pixels(5068, 368, 2), (CardPixels{4096, 297}));
    EXPECT_EQ(CardRasterSize::pixels(100, 50, 2), (CardPixels{200, 100}));
    // A sliver still gets one pixel.
    EXPECT_EQ(CardRasterSize::pixels(0.1, 4000, 1), (CardPixels{1, 4000}));
}

TEST(CardRasterSizeTest, NoSizeForBadInput) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto [w, h, s] : {std::tuple{100.0, 100.0, 0.0},
                           {inf, 100.0, 1.0},
                           {100.0, -1.0, 1.0},
                           {nan, 100.0, 1.0},
                           {100.0, 100.0, nan},
                           {100.0, 100.0, -2.0},
                           {0.0, 100.0, 1.0}})
        EXPECT_FALSE(CardRasterSize::pixels(w, h, s)) << w << " x " << h << " @ " << s;
}

TEST(CardRasterSizeTest, NeverExceedsEitherCap) {
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> side(0.5, 30000), scale(0.01, 32);
    for (int i = 0; i < 2000; ++i) {
        const double w = side(random), h = side(random), s = scale(random);
        const auto px = CardRasterSize::pixels(w, h, s);
        ASSERT_TRUE(px);
        EXPECT_GE(px->width, 1);
        EXPECT_GE(px->height, 1);
        EXPECT_LE(px->width, 4096) << w << " x " << h << " @ " << s;
        EXPECT_LE(px->height, 4096) << w << " x " << h << " @ " << s;
        EXPECT_LE(double(px->width) * px->height, 8388608.0) << w << " x " << h << " @ " << s;
    }
}

}  // namespace
}  // namespace tavik::test
