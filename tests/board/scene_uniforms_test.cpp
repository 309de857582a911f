// The frame's uniform block: the background's lagging pan, the capped lists
// of establishing, heartbeat and mouth-masked wires, wakes and parallax, and
// the end-cap copy.
#include "core/board/connector_params.h"
#include "core/board/scene/frame_uniforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavik {
namespace {

TEST(ScenePanLagTest, FirstFrameSeedsAndALongPauseMovesOnlyOneCappedStep) {
    UniformArray u{};
    PanLag lag;
    lag.step(u, 5.0f, {40, -20});
    EXPECT_FLOAT_EQ(u[187], 40);
    EXPECT_FLOAT_EQ(u[188], -20);
    EXPECT_FLOAT_EQ(lag.lagPx, 0);

    // A second later the copy moves only as far as a 0.05 s step would.
    lag.step(u, 6.0f, {140, -20});
    const float k = std::exp(-0.05f / 0.09f);
    EXPECT_NEAR(k, 0.574f, 0.001f);
    EXPECT_NEAR(lag.bgPan[0], 40 + 100 * (1 - k), 1e-3);
    const float lagX = 140 - lag.bgPan[0];
    EXPECT_NEAR(lag.lagPx, lagX, 1e-3);
    EXPECT_NEAR(u[187], 140 + lagX * -0.9f, 1e-3);
    EXPECT_FLOAT_EQ(u[188], -20);
    EXPECT_FLOAT_EQ(lag.lastElapsed, 6.0f);

    // Time running backwards moves nothing; a NaN pan does not poison later frames.
    const float before = lag.bgPan[0];
    lag.step(u, 4.0f, {500, -20});
    EXPECT_FLOAT_EQ(lag.bgPan[0], before);
    lag.step(u, 4.1f, {NAN, 0});
    lag.step(u, 4.2f, {10, 10});
    EXPECT_TRUE(std::isfinite(u[187]) && std::isfinite(lag.lagPx));
}

TEST(SceneFrameListsTest, EstablishingWiresAreCappedAtFourAndOnlyIndexedOnesCount) {
    const std::unordered_map<std::string, int> index{{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}, {"e", 4}, {"old", 5}};
    struct Case {
        std::map<std::string, float> births;
        int written;
    } cases[] = {
        {{{"a", 9.5f}, {"b", 9.6f}, {"c", 9.7f}, {"d", 9.8f}, {"e", 9.9f}}, 4},
        {{{"a", 9.5f}, {"ghost", 9.9f}, {"old", 8.7f}}, 1},  // unknown id skipped, 1.3 s old dropped
        {{{"a", 8.75f}}, 1},                                 // exactly 1.25 s old is kept
        {{}, 0},
    };
    for (auto& c : cases) {
        UniformArray u{};
        writeEstablishing(u, c.births, index, 10.0f);
        EXPECT_FLOAT_EQ(u[128], static_cast<float>(c.written));
        EXPECT_FALSE(c.births.contains("old"));
    }

    std::map<std::string, float> births{{"ghost", 9.9f}, {"b", 9.0f}};
    UniformArray u{};
    writeEstablishing(u, births, index, 10.0f);
    EXPECT_FLOAT_EQ(u[129], 1);  // b's index and birth
    EXPECT_FLOAT_EQ(u[130], 9.0f);
    EXPECT_TRUE(births.contains("ghost"));  // not on this board yet, but still young
}

TEST(SceneFrameListsTest, HeartbeatTakesTheFirstEightAnchorWiresAndMouthsTheFirstSixteen) {
    std::vector<std::pair<int, float>> anchors, mouths;
    for (int i = 0; i < 10; ++i) anchors.emplace_back(100 + i, i % 2 ? 1.0f : 0.0f);
    for (int i = 0; i < 20; ++i) mouths.emplace_back(i, 1.0f + i % 3);

    UniformArray u{};
    writeHeartbeat(u, anchors, true);
    writeMouthMasks(u, mouths);
    EXPECT_FLOAT_EQ(u[137], 8);
    EXPECT_FLOAT_EQ(u[138 + 2 * 7], 107);
    EXPECT_FLOAT_EQ(u[139 + 2 * 7], 1.0f);
    EXPECT_FLOAT_EQ(u[154], 16);
    EXPECT_FLOAT_EQ(u[155 + 2 * 15], 15);
    EXPECT_FLOAT_EQ(u[156 + 2 * 15], 1.0f);
    EXPECT_FLOAT_EQ(u[187], 0);  // nothing past the sixteenth pair

    writeHeartbeat(u, anchors, false);
    EXPECT_FLOAT_EQ(u[137], 0);
}

Wake wake(float birth, float life, float cx = 1) { return {cx, 2, birth, 3, 4, life}; }

TEST(SceneAtmosphereTest, ExpiredWakesGoFirstThenTheOldestPastFour) {
    Atmosphere air;
    air.wakes = {wake(0.0f, 0.5f, 10), wake(0.5f, 5, 11), wake(0.6f, 5, 12),
                 wake(0.7f, 5, 13),    wake(0.8f, 5, 14), wake(0.9f, 5, 15)};
    UniformArray u{};
    air.fill(u, 2.0f, {0, 0}, {800, 600});
    ASSERT_EQ(air.wakes.size(), 4u);
    EXPECT_FLOAT_EQ(air.wakes.front().cx, 12);  // the expired one, then the oldest of five
    EXPECT_FLOAT_EQ(u[35], 4);
    const float first[] = {12, 2, 0.6f, 3, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(u[36 + i], first[i]) << i;
    EXPECT_FLOAT_EQ(u[36 + 18], 15);
    EXPECT_FLOAT_EQ(u[32], 0.16f);

    // Once the wakes are gone every wake slot is cleared, not left over.
    air.fill(u, 60.0f, {0, 0}, {800, 600});
    for (int s = 35; s <= 59; ++s) EXPECT_EQ(u[s], 0) << s;
}

TEST(SceneAtmosphereTest, ParallaxSaturatesSoftlyAndAZeroViewportDividesByOne) {
    Atmosphere air;
    air.parallaxFactor = 1;
    air.driftAmp = -3;
    air.parallaxBasePan = {100, 100};
    UniformArray u{};
    air.fill(u, 0, {100.5f, 1e9f}, {0, 600});
    EXPECT_NEAR(u[60], 0.35f * std::tanh(0.5f / 0.35f), 1e-6);
    EXPECT_NEAR(u[61], 0.35f, 1e-6);
    EXPECT_FLOAT_EQ(u[32], 0);  // raised to at least 0

    air.parallaxFactor = -2;  // no negative parallax
    air.fill(u, 0, {500, 500}, {800, 600});
    EXPECT_FLOAT_EQ(u[60], 0);
}

TEST(SceneEndcapUniformsTest, TheCopyCarriesTheCapShapeBackingAndClampedLut) {
    UniformArray u{};
    u[6] = 2;
    u[50] = 7;
    ConnectorParams wire;
    wire.whiteLevel = 0.6f;
    wire.lutMix = 3;
    const EndcapParams cap;
    const UniformArray r = endcapUniforms(u, cap, wire);
    const float expected[] = {1.0f, 1.8f, 0.08f, 1.4f, 6.5f, 0.015f, 1.0f, 2, 0.6f, 0.35f, 1.0f, 0.95f, 0.83f, 1};
    for (int i = 0; i < 14; ++i) EXPECT_FLOAT_EQ(r[104 + i], expected[i]) << 104 + i;
    EXPECT_FLOAT_EQ(r[50], 7);
    EXPECT_FLOAT_EQ(u[104], 0);  // the frame's own block is untouched
}

}  // namespace
}  // namespace tavik
