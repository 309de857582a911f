#include "core/messaging/voice_note.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavik::test {
namespace {

TEST(VoiceNoteTake, PacksOneDigitPerLevel) {
    struct Case {
        std::vector<double> shape;
        const char* packed;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {{}, ""},
        {{0.0, 1.0, 0.5, 0.05, 0.06, 0.94, 0.95}, "0950189"},  // halves away from zero: 4.5 -> 5
        // Out of range (and NaN) is held to 0...1, so the text keeps one digit per level.
        {{-0.3, 1.2, nan, 7.0}, "0909"},
    };
    for (const auto& c : cases) {
        VoiceNote::Take take{"/v.m4a", 1.5, 10, c.shape};
        EXPECT_EQ(take.packed(), c.packed);
    }
    VoiceNote::Take full{"/v.m4a", 1.5, 10, std::vector<double>(56, 0.7)};
    EXPECT_EQ(full.packed(), std::string(56, '6'));
}

TEST(VoiceNoteTake, UnpacksEveryDigitAndSkipsTheRest) {
    EXPECT_TRUE(VoiceNote::Take::unpack("").empty());
    EXPECT_EQ(VoiceNote::Take::unpack("0953"), (std::vector<double>{0.0, 1.0, 5 / 9.0, 3 / 9.0}));
    // Letters, signs, spaces and other scripts (here an Arabic-Indic three) are skipped.
    EXPECT_EQ(VoiceNote::Take::unpack("a9 -1,\xD9\xA3"
                                      "2"),
              (std::vector<double>{1.0, 1 / 9.0, 2 / 9.0}));
    VoiceNote::Take take{"/v.m4a", 1.5, 10, {0.0, 2 / 9.0, 1.0}};
    EXPECT_EQ(VoiceNote::Take::unpack(take.packed()), take.shape);
}

}  // namespace
}  // namespace tavik::test
