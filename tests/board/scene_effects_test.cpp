// The connect gesture in the scene (preview, halo, sweep and flare timing,
// the establish window) and the card rims with their wire contacts.
#include "core/board/scene/connect_effects.h"
#include "core/board/scene/rims.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tavik {
namespace {
using test::board;
using test::card;
using test::RecordingGpuBuffers;
using test::wire;

constexpr std::size_t kRibbon = 16;

TEST(SceneConnectPreviewTest, ColourFollowsLookAndSnap) {
    struct Case {
        bool light, snapped;
        float alpha;
        std::array<float, 4> rgba;
    } cases[] = {
        {false, true, 1, {0.95f, 0.95f, 0.988f, 1}},
        {false, false, 1, {0.82f, 0.82f, 0.8528f, 1}},
        {true, false, 1, {0.14f, 0.14f, 0.14f, 1}},  // no 1.04 in the light look
        {true, true, 0.5f, {0.04f, 0.04f, 0.04f, 0.5f}},
        {false, true, 1.2f, {1.14f, 1.14f, 1, 1.2f}},  // blue capped at 1
    };
    for (const auto& c : cases) {
        const auto got = previewColour(c.light, c.snapped, c.alpha);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(got[k], c.rgba[k], 1e-6) << c.light << c.snapped << k;
    }
}

TEST(SceneConnectPreviewTest, SnappedIsSolidAndWiderLooseIsDashed) {
    RecordingGpuBuffers gpu;
    ConnectEffects fx(gpu);
    const std::vector<BoardPoint> path{{0, 0}, {50, 10}, {120, 40}};

    fx.setConnectPreview(path, true, 1.0, 2.0, false);
    ASSERT_TRUE(fx.previewBuf);
    EXPECT_EQ(fx.previewCount * kRibbon, gpu.sizes["preview"]);
    auto v = gpu.vertex("preview", kRibbon, 0);
    EXPECT_NEAR(v[4], 2.0 * 1.15, 1e-5);  // half width in the world
    EXPECT_NEAR(v[5], 1.8f, 1e-6);        // smallest half width in pixels
    EXPECT_NEAR(v[6], 0.95f, 1e-6);
    EXPECT_NEAR(v[8], 0.988f, 1e-6);
    EXPECT_EQ(v[11], 0);
    EXPECT_EQ(v[12], 0);
    EXPECT_EQ(v[14], -1);  // belongs to no wire

    fx.setConnectPreview(path, false, 1.0, 2.0, false);
    v = gpu.vertex("preview", kRibbon, 0);
    EXPECT_NEAR(v[4], 2.0 * 0.9, 1e-5);
    EXPECT_EQ(v[11], 6);
    EXPECT_EQ(v[12], 14);
}

TEST(SceneConnectPreviewTest, NoPathOnePointOrFaintAlphaClears) {
    RecordingGpuBuffers gpu;
    ConnectEffects fx(gpu);
    const std::vector<BoardPoint> path{{0, 0}, {80, 0}};
    const std::vector<BoardPoint> one{{0, 0}};
    const std::vector<BoardPoint> wild{{NAN, 0}, {INFINITY, 3}};
    struct Case {
        std::optional<std::vector<BoardPoint>> pts;
        double alpha;
    } cases[] = {{std::nullopt, 1}, {one, 1}, {path, 0.01}, {path, NAN}};
    for (const auto& c : cases) {
        fx.setConnectPreview(path, true, 1, 1, true);
        ASSERT_TRUE(fx.previewBuf);
        fx.setConnectPreview(c.pts, true, c.alpha, 1, true);
        EXPECT_FALSE(fx.previewBuf);
        EXPECT_EQ(fx.previewCount, 0);
    }
    fx.setConnectPreview(wild, false, 1, 1, false);  // bounded, whatever the builder makes of it
    EXPECT_EQ(fx.previewCount * kRibbon, gpu.sizes["preview"]);
}

TEST(SceneConnectFxTest, SweepAndFlareFollowTheEffectClock) {
    RecordingGpuBuffers gpu;
    ConnectEffects fx(gpu);
    UniformArray u{};
    fx.updateUniforms(u, 0);
    EXPECT_EQ(u[9], -1);
    EXPECT_EQ(u[10], 0);
    EXPECT_EQ(u[11], 0);

    const std::vector<Node> nodes{card("a", 0, 0), card("b", 400, 0)};
    fx.beginConnectFX(wire("e", "a", "b"), nodes, {}, 100.0);
    ASSERT_TRUE(fx.fxActive);
    EXPECT_TRUE(fx.fxHaloBuf);
    EXPECT_EQ(fx.fxHaloCount * 6u, gpu.sizes["fxHalo"]);
    EXPECT_GT(fx.fxHaloCount, 0);
    EXPECT_FALSE(fx.fxBarBuf);

    struct Step {
        double t;
        float sweep, fade, flare;
    } steps[] = {
        {0.03, 0.12f, 1, 0.6f},
        {0.1, 0.4f, 1, 0.875f * 0.875f * (3 - 2 * 0.875f)},
        {0.24, 0.96f, 0.2f, -1},  // the sweep fades in its last 0.05 s
        {0.3, -1, 0, -1},
    };
    for (const auto& s : steps) {
        fx.updateUniforms(u, 100.0 + s.t);
        EXPECT_NEAR(u[9], s.sweep, 1e-4) << s.t;
        EXPECT_NEAR(u[10], s.fade, 1e-4) << s.t;
        if (s.flare >= 0) EXPECT_NEAR(u[11], s.flare, 1e-4) << s.t;
        EXPECT_TRUE(fx.fxActive);
    }

    fx.updateUniforms(u, 100.45);
    EXPECT_FALSE(fx.fxActive);
    EXPECT_EQ(u[9], -1);
    EXPECT_EQ(u[10], 0);
    EXPECT_EQ(u[11], 0);
    EXPECT_FALSE(fx.fxHaloBuf);
    EXPECT_EQ(fx.fxHaloCount, 0);
}

TEST(SceneConnectFxTest, AWireToAMissingCardStartsNothing) {
    RecordingGpuBuffers gpu;
    ConnectEffects fx(gpu);
    fx.beginConnectFX(wire("e", "a", "gone"), {card("a", 0, 0)}, {}, 1.0);
    EXPECT_FALSE(fx.fxActive);
    EXPECT_TRUE(gpu.calls.empty());
}

TEST(SceneConnectFxTest, TheHaloLightsEachCardSideOnce) {
    RecordingGpuBuffers gpu;
    ConnectEffects fx(gpu);
    // A wire from a card's right side back into its own right side lights it once.
    const std::vector<Node> nodes{card("a", 0, 0)};
    fx.beginConnectFX(wire("e", "a", "b"), nodes, {}, 0);
    fx.beginConnectFX(wire("loop", "a", "a", "right", "right"), nodes, {}, 0);
    const int once = fx.fxHaloCount;
    fx.beginConnectFX(wire("two", "a", "a", "right", "left"), nodes, {}, 0);
    EXPECT_EQ(fx.fxHaloCount, 2 * once);
}

TEST(SceneConnectFxTest, AnEstablishedWireStaysLiveForOneSecond) {
    RecordingGpuBuffers gpu;
    ConnectEffects fx(gpu);
    EXPECT_FALSE(fx.hasLiveEstablish(0));
    fx.establishBirth["e"] = 10.0f;
    EXPECT_TRUE(fx.hasLiveEstablish(11.0f));
    EXPECT_FALSE(fx.hasLiveEstablish(11.01f));
    fx.establishBirth["f"] = NAN;
    EXPECT_FALSE(fx.hasLiveEstablish(11.01f));
}

// --- rims ---

constexpr std::size_t kRim = 12;

struct SceneRimsTest : ::testing::Test {
    RecordingGpuBuffers gpu;
    SceneRims rims{gpu};
    CardIndex cards;

    void build(const Canvas& canvas, const std::string& anchorId = "anchor") {
        cards.build(canvas.nodes, {});
        rims.build(canvas, cards, anchorId, false);
    }
    // (first contact, count) of each card's rim block, in board order.
    std::vector<std::pair<float, float>> slices(int cardsWithRim) {
        std::vector<std::pair<float, float>> out;
        const std::size_t per = static_cast<std::size_t>(rims.rimCount / cardsWithRim);
        for (int c = 0; c < cardsWithRim; ++c) {
            const auto v = gpu.vertex("rim", kRim, c * per);
            out.emplace_back(v[10], v[11]);
        }
        return out;
    }
    std::vector<float> contacts() { return gpu.last["rimContact"]; }
};

TEST_F(SceneRimsTest, DisabledRimsLeaveBothBuffersEmpty) {
    rims.rimEnabled = false;
    build(board({card("a", 0, 0), card("b", 300, 0)}, {wire("e", "a", "b")}));
    EXPECT_FALSE(rims.rimBuf);
    EXPECT_FALSE(rims.rimContactBuf);
    EXPECT_EQ(rims.rimCount, 0);
    EXPECT_TRUE(gpu.calls.empty());
}

TEST_F(SceneRimsTest, ABoardWithoutWiresStillBindsOneZeroContact) {
    rims.rimEnabled = true;
    rims.classicFace = true;
    rims.rimSelectedIds = {"b"};
    build(board({card("a", 0, 0), card("b", 300, 0), card("flat", 0, 500, 0, 80)}));
    EXPECT_TRUE(rims.rimContactBuf);
    EXPECT_EQ(contacts(), std::vector<float>(6, 0.0f));
    ASSERT_TRUE(rims.rimBuf);
    EXPECT_EQ(rims.rimCount % 2, 0);  // two cards; the flat one has none
    EXPECT_EQ(slices(2), (std::vector<std::pair<float, float>>{{0, 0}, {0, 0}}));
    EXPECT_EQ(gpu.vertex("rim", kRim, 0)[9], 0);
    EXPECT_EQ(gpu.vertex("rim", kRim, rims.rimCount - 1)[9], 1);  // b is selected
    EXPECT_FALSE(rims.rimBrainRange.has_value());
}

TEST_F(SceneRimsTest, NoteCardsHaveRimsOnlyUnderTheClassicFace) {
    rims.rimEnabled = true;
    const Canvas canvas =
        board({card("n", 0, 0, 200, 100, "note"), card("s", 300, 0, 200, 100, "step")}, {wire("e", "n", "s")});
    rims.classicFace = false;
    build(canvas);
    EXPECT_EQ(slices(1), (std::vector<std::pair<float, float>>{{0, 1}}));  // s's contact only
    EXPECT_EQ(contacts().size(), 6u);
    const int modern = rims.rimCount;

    rims.classicFace = true;
    build(canvas);
    EXPECT_EQ(rims.rimCount, 2 * modern);
    EXPECT_EQ(slices(2), (std::vector<std::pair<float, float>>{{0, 1}, {1, 1}}));
}

TEST_F(SceneRimsTest, TheAnchorCardHasNoRimAnotherAnchorIdOnlyNoContacts) {
    rims.rimEnabled = true;
    rims.classicFace = true;
    build(board({card("anchor", 0, 0, 200, 100, "anchor"), card("x", 400, 0)}, {wire("e", "anchor", "x")}));
    EXPECT_EQ(slices(1), (std::vector<std::pair<float, float>>{{0, 1}}));
    const int one = rims.rimCount;
    ASSERT_EQ(contacts().size(), 6u);
    EXPECT_FLOAT_EQ(contacts()[2], 0.9f);  // a brain wire's contact

    build(board({card("hub", 0, 0), card("x", 400, 0)}, {wire("e", "hub", "x")}), "hub");
    EXPECT_EQ(rims.rimCount, 2 * one);
    EXPECT_EQ(slices(2), (std::vector<std::pair<float, float>>{{0, 0}, {0, 1}}));
}

TEST_F(SceneRimsTest, ARebuildFollowsEveryChangeOfACardsRim) {
    rims.rimEnabled = true;
    rims.classicFace = true;
    std::vector<Node> nodes{card("a", 0, 0), card("b", 300, 0)};
    build(board(nodes));
    const auto first = gpu.last["rim"];
    build(board(nodes));
    EXPECT_EQ(gpu.last["rim"], first);

    rims.rimSelectedIds = {"a"};
    build(board(nodes));
    EXPECT_EQ(gpu.vertex("rim", kRim, 0)[9], 1);
    nodes[1].x = 400;
    build(board(nodes));
    EXPECT_NE(gpu.last["rim"][rims.rimCount * kRim - kRim], first[rims.rimCount * kRim - kRim]);
    build(board(nodes, {wire("e", "a", "b")}));
    EXPECT_EQ(slices(2), (std::vector<std::pair<float, float>>{{0, 1}, {1, 1}}));
    rims.rimEnabled = false;
    build(board(nodes));
    rims.rimEnabled = true;
    build(board(nodes));
    EXPECT_EQ(gpu.sizes["rim"], first.size());
}

TEST(SceneRimContactsTest, ACardWithSixWiresKeepsItsFourStrongestInBoardOrderOfTies) {
    const Canvas canvas = board({card("c", 0, 0), card("anchor", 600, 0, 200, 100, "anchor"), card("t", 600, 300)},
                                {
                                    [] {
                                        auto e = wire("drop", "c", "t", "right", "left");
                                        e.arcRisk = "drop";
                                        return e;
                                    }(),
                                    wire("plain1", "c", "t", "right", "left"),
                                    [] {
                                        auto e = wire("soft", "c", "t", "top", "left");
                                        e.arcRisk = "soft";
                                        return e;
                                    }(),
                                    wire("plain2", "c", "t", "left", "left"),
                                    wire("brain", "c", "anchor", "right", "left"),
                                    [] {
                                        auto e = wire("clean", "c", "t", "bottom", "left");
                                        e.arcRisk = "clean";
                                        return e;
                                    }(),
                                });
    CardIndex cards;
    cards.build(canvas.nodes, {});
    const auto contacts = computeRimContacts(canvas, cards, "anchor", false);
    const auto& c = contacts.at("c");
    ASSERT_EQ(c.size(), 4u);
    EXPECT_FLOAT_EQ(c[0].strength, 0.9f);
    EXPECT_FLOAT_EQ(c[1].strength, 0.7f);
    EXPECT_FLOAT_EQ(c[2].strength, 0.7f);
    EXPECT_FLOAT_EQ(c[3].strength, 0.55f);
    EXPECT_LT(c[3].p.y, 50);  // the soft wire from the top side, not the clean one from the bottom
    EXPECT_FLOAT_EQ(c[0].tint[0], 0.92f);
    // The target card has five contacts: trimmed too, the dashed one goes.
    ASSERT_EQ(contacts.at("t").size(), 4u);
    for (const auto& contact : contacts.at("t")) EXPECT_GT(contact.strength, 0.4f);
    // Tints are the wire colour moved 40% of the way to white.
    const float grey = 242.0f / 255;
    EXPECT_NEAR(c[1].tint[0], grey + (1 - grey) * 0.4f, 1e-6);
}

TEST(SceneRimContactsTest, DashedWiresAreWeakestAndWiresToMissingCardsAddNothing) {
    Edge drop = wire("d", "a", "b");
    drop.arcRisk = "drop";
    const Canvas canvas = board({card("a", 0, 0), card("b", 500, 0)}, {drop, wire("gone", "a", "nobody")});
    CardIndex cards;
    cards.build(canvas.nodes, {});
    const auto contacts = computeRimContacts(canvas, cards, "anchor", true);
    ASSERT_EQ(contacts.at("a").size(), 1u);
    EXPECT_FLOAT_EQ(contacts.at("a")[0].strength, 0.4f);
    EXPECT_EQ(contacts.at("a")[0].p, (BoardPoint{200, 50}));  // faces right, towards b
    EXPECT_EQ(contacts.at("b")[0].p, (BoardPoint{500, 50}));
}

}  // namespace
}  // namespace tavik
