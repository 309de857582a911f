// The scene's content from a board: card depths, the wire tables (indices,
// anchor wires, mouth masks), the wire geometry cache and its trimming,
// bounds, card inputs, the frame's uniform fill, and hostile boards.
#include "core/board/scene/scene_content.h"
#include "core/board/signposter.h"
#include "core/platform/preferences.h"
#include "core/util/clock.h"
#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavik {
namespace {
using test::board;
using test::card;
using test::RecordingGpuBuffers;
using test::wire;

constexpr std::size_t kSilhouette = 8;

struct SceneContentTest : ::testing::Test {
    Preferences defaults{"tavik.scene.content.test"};
    ConnectorStore connector{defaults};
    ManualClock clock;
    RecordingGpuBuffers gpu;
    SceneContent scene{gpu, connector, clock};

    // Depth of each card's silhouette block, in board order.
    std::vector<float> silhouetteDepths(int cards) {
        std::vector<float> out;
        const std::size_t per = static_cast<std::size_t>(scene.silhouetteCount / cards);
        for (int c = 0; c < cards; ++c) out.push_back(gpu.vertex("silhouette", kSilhouette, c * per)[7]);
        return out;
    }
};

TEST_F(SceneContentTest, AnEmptyBoardGivesNoBuffersAndEmptyTables) {
    scene.rebuild(board({}));
    EXPECT_FALSE(scene.silhouetteBuf || scene.connBuf || scene.endcapBuf || scene.plainBuf || scene.analysisBuf);
    EXPECT_EQ(scene.silhouetteCount + scene.connCount + scene.endcapCount + scene.plainCount + scene.analysisCount, 0);
    EXPECT_FALSE(scene.connWorldValid);
    EXPECT_TRUE(scene.edgeIndexById.empty() && scene.brainEdges.empty() && scene.mouthMasks.empty());
    EXPECT_EQ(scene.connContentGen, 1);
    for (const char* key : {"silhouette", "conn", "plain", "endcap", "analysis"}) EXPECT_EQ(gpu.calls[key], 1) << key;
}

TEST_F(SceneContentTest, CardsAreDrawnBackToFrontByTheirPlaceOnTheBoard) {
    scene.rebuild(board({card("a", 0, 0), card("b", 300, 0), card("c", 600, 0)}));
    EXPECT_EQ(silhouetteDepths(3), (std::vector<float>{0.75f, 0.5f, 0.25f}));

    scene.raisedIds = {"b"};
    scene.rebuild(board({card("a", 0, 0), card("b", 300, 0), card("c", 600, 0)}));
    EXPECT_EQ(silhouetteDepths(3), (std::vector<float>{0.75f, 0.0f, 0.25f}));

    // A repeated id takes the later place for both; a flat card has no silhouette.
    scene.raisedIds.clear();
    scene.rebuild(board({card("a", 0, 0), card("flat", 0, 0, 0, 50), card("a", 300, 0)}));
    EXPECT_EQ(silhouetteDepths(2), (std::vector<float>{0.25f, 0.25f}));
    EXPECT_EQ(scene.connContentGen, 3);
    EXPECT_EQ(scene.rebuildN, 3);
    EXPECT_EQ(scene.rebuildItems, 9);
}

TEST_F(SceneContentTest, AnalysisEdgesOnlyForStampedCards) {
    scene.analysisStamps["b"] = {1, 2, 3};
    scene.rebuild(board({card("a", 0, 0), card("b", 300, 0)}));
    ASSERT_TRUE(scene.analysisBuf);
    const auto v = gpu.vertex("analysis", 12, 0);
    EXPECT_FLOAT_EQ(v[8], 1.0f / 3);  // b's depth, then its stamp
    EXPECT_EQ((std::vector<float>{v[9], v[10], v[11]}), (std::vector<float>{1, 2, 3}));
}

TEST_F(SceneContentTest, WiresToMissingCardsKeepAnIndexButDrawNothing) {
    scene.rebuild(board({card("a", 0, 0), card("b", 400, 300)},
                        {wire("gone", "a", "deleted"), wire("e", "a", "b", "right", "left")}));
    EXPECT_EQ(scene.edgeIndex("gone"), 0);
    EXPECT_EQ(scene.edgeIndex("e"), 1);
    EXPECT_EQ(scene.edgeIndex("other"), std::nullopt);
    EXPECT_EQ(scene.edgeGeomCache.size(), 1u);
    ASSERT_TRUE(scene.connWorldValid);
    // From a's right handle (200, 50) to b's left handle (400, 350), widened by 260.
    EXPECT_EQ(scene.connWorldMin, (Vec2f{200 - 260, 50 - 260}));
    EXPECT_EQ(scene.connWorldMax, (Vec2f{400 + 260, 350 + 260}));
    EXPECT_TRUE(scene.connBuf);
    EXPECT_EQ(scene.connCount * 18u, gpu.sizes["conn"]);
}

TEST_F(SceneContentTest, TheFirstWireOnAPortOwnsItsMouth) {
    scene.rebuild(
        board({card("a", 0, 0), card("b", 400, 0), card("c", 400, 400)},
              {
                  wire("e0", "a", "b", "right", "left"), wire("e1", "a", "c", "right", "left"),  // shares a/right
                  wire("e2", "b", "c", "left", "top"),                                           // starts where e0 ends
                  wire("e3", "a", "c", "bottom", "left"),                                        // ends on e1's port
                  wire("e4", "b", "c", "left", "left"),                                          // shares both
              }));
    EXPECT_EQ(scene.mouthMasks, (std::vector<std::pair<int, float>>{{1, 1}, {2, 1}, {3, 2}, {4, 3}}));
    // Only the owner of a port draws its cap: 2 + 1 + 1 + 1 + 0 caps of six vertices.
    EXPECT_EQ(scene.endcapCount, 5 * 6);
}

TEST_F(SceneContentTest, AnchorWiresFeedTheHeartbeatInBothStyles) {
    const Canvas canvas = board({card("anchor", 0, 0, 200, 100, "anchor"), card("x", 400, 0), card("y", 400, 300)},
                                {wire("in", "x", "anchor"), wire("out", "anchor", "y"), wire("xy", "x", "y")});
    for (bool plain : {false, true}) {
        scene.plainWires = plain;
        scene.rebuild(canvas);
        EXPECT_TRUE(scene.hasBrainOnBoard);
        EXPECT_EQ(scene.brainEdges, (std::vector<std::pair<int, float>>{{0, 1.0f}, {1, 0.0f}}));
        EXPECT_EQ(scene.connBuf, !plain);
        EXPECT_EQ(scene.endcapBuf, !plain);
        EXPECT_EQ(scene.plainBuf, plain);
        EXPECT_EQ(scene.plainCount * 9u, gpu.sizes["plain"]);
        if (plain) EXPECT_TRUE(scene.mouthMasks.empty());
        EXPECT_TRUE(scene.connWorldValid);
    }
}

TEST_F(SceneContentTest, UnchangedWiresAreReusedAndAParameterChangeRebuildsAll) {
    std::vector<Node> nodes{card("a", 0, 0), card("b", 500, 0), card("c", 500, 400)};
    const std::vector<Edge> edges{wire("ab", "a", "b"), wire("ac", "a", "c"), wire("bc", "b", "c")};
    scene.rebuild(board(nodes, edges));
    EXPECT_EQ(scene.wiresBuilt, 3);
    const auto first = gpu.last["conn"];

    scene.rebuild(board(nodes, edges));
    EXPECT_EQ(scene.wiresBuilt, 0);
    EXPECT_EQ(gpu.last["conn"], first);

    nodes[2].y = 600;  // only the wires of c move
    scene.rebuild(board(nodes, edges));
    EXPECT_EQ(scene.wiresBuilt, 2);

    scene.raisedIds = {"a"};  // a depth is part of the key
    scene.rebuild(board(nodes, edges));
    EXPECT_EQ(scene.wiresBuilt, 2);

    ASSERT_TRUE(connector.apply({{"size", connector.params().size + 2}}));
    scene.rebuild(board(nodes, edges));
    EXPECT_EQ(scene.wiresBuilt, 3);

    // Reordering keeps every entry but moves the ribbons: rebuilt (the index is in the key) and joined anew.
    scene.rebuild(board(nodes, {edges[2], edges[0], edges[1]}));
    EXPECT_EQ(scene.wiresBuilt, 3);
    EXPECT_EQ(gpu.sizes["conn"], scene.connCount * 18u);
}

TEST_F(SceneContentTest, TwoWiresWithOneIdEachDrawTheirOwnRibbon) {
    const std::vector<Node> nodes{card("a", 0, 0), card("b", 500, 0), card("c", 0, 900)};
    scene.rebuild(board(nodes, {wire("e", "a", "b"), wire("f", "a", "c")}));
    const auto distinct = gpu.last["conn"];
    scene.rebuild(board(nodes, {wire("e", "a", "b"), wire("e", "a", "c")}));
    EXPECT_EQ(gpu.last["conn"], distinct);
    EXPECT_EQ(scene.edgeIndex("e"), 1);
}

TEST_F(SceneContentTest, TheWireCacheIsTrimmedToTheBoardOnlyPastSixHundredEntries) {
    // Zero-length wires (both cards flat at one point) are cached with empty lists.
    auto wires = [](const std::string& prefix, int n) {
        std::vector<Edge> out;
        for (int i = 0; i < n; ++i) out.push_back(wire(prefix + std::to_string(i), "p", "q", "right", "right"));
        return out;
    };
    const std::vector<Node> nodes{card("p", 10, 10, 0, 0), card("q", 10, 10, 0, 0)};
    struct Case {
        int first, second;
        std::size_t kept;
    } cases[] = {{599, 1, 600}, {601, 2, 2}, {300, 301, 301}};
    for (const auto& c : cases) {
        scene.edgeGeomCache.clear();
        scene.rebuild(board(nodes, wires("a", c.first)));
        scene.rebuild(board(nodes, wires("b", c.second)));
        EXPECT_EQ(scene.edgeGeomCache.size(), c.kept) << c.first << "+" << c.second;
        EXPECT_FALSE(scene.connBuf);
    }
}

TEST_F(SceneContentTest, CardInputsGoOneCardOrAllAtOnce) {
    auto add = [this](const std::string& id) {
        scene.cardTextures[id] = std::make_shared<int>(1);
        scene.ringTextures[id] = std::make_shared<int>(2);
        scene.handleTextures[id] = std::make_shared<int>(3);
        scene.cardGeom[id] = {0, 0, 10, 10, 0, 0.5f};
        scene.handleAlpha[id] = 1;
        scene.cardOrder.push_back(id);
    };
    add("a");
    add("b");
    scene.cardOrder.push_back("a");
    EXPECT_EQ(scene.cardAlpha("a"), 0.5f);
    scene.removeCard("a");
    EXPECT_EQ(scene.cardOrder, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(scene.cardAlpha("a"), std::nullopt);
    EXPECT_FALSE(scene.cardTextures.contains("a") || scene.ringTextures.contains("a") ||
                 scene.handleTextures.contains("a") || scene.handleAlpha.contains("a"));
    EXPECT_TRUE(scene.cardTextures.contains("b"));

    scene.clearCards();
    EXPECT_TRUE(scene.cardTextures.empty() && scene.cardGeom.empty() && scene.cardOrder.empty() &&
                scene.ringTextures.empty() && scene.handleTextures.empty() && scene.handleAlpha.empty());
    EXPECT_EQ(gpu.poolClears, 1);

    scene.ghostWires = std::make_shared<int>(4);
    scene.ghostRect = {1, 2, 3, 4};
    scene.clearGhost();
    EXPECT_FALSE(scene.ghostWires);
    EXPECT_EQ(scene.ghostRect, SceneRect{});
}

TEST_F(SceneContentTest, TheRebuildBuildsRimsAndCountsItself) {
    const int before = Signposter::scene().count("scene.rebuild");
    scene.rims.rimEnabled = true;
    scene.rims.classicFace = true;
    scene.rebuild(board({card("a", 0, 0), card("b", 500, 0)}, {wire("e", "a", "b")}));
    EXPECT_TRUE(scene.rims.rimBuf);
    EXPECT_EQ(gpu.sizes["rimContact"], 12u);  // one contact on each card
    EXPECT_EQ(Signposter::scene().count("scene.rebuild"), before + 1);
    EXPECT_EQ(Signposter::scene().open("scene.rebuild"), 0);
}

TEST_F(SceneContentTest, TheFrameFillsTheBlockFromTheSceneState) {
    scene.rebuild(board(
        {card("anchor", 0, 0, 200, 100, "anchor"), card("x", 400, 0), card("y", 400, 300)},
        {wire("ax", "anchor", "x"), wire("xy", "x", "y", "right", "left"), wire("xy2", "x", "y", "right", "left")}));
    scene.fx.establishBirth = {{"xy", 9.5f}, {"unknown", 9.5f}};
    scene.hoverEdgeIndex = 2;
    scene.hoverEdgeIntensity = 0.0005f;
    scene.selectEdgeIndex = 1;
    scene.selectEdgeIntensity = 0.8f;
    scene.rimIntensity = 1.7f;
    FrameArgs args;
    args.pan = {10, 20};
    args.viewport = {800, 600};
    args.backing = 2;
    args.elapsed = 10;
    args.rimsDrawn = true;
    scene.fillFrameUniforms(args);

    const UniformArray& u = scene.u;
    EXPECT_EQ(u[0], 10);
    EXPECT_EQ(u[6], 2);
    EXPECT_EQ(u[9], -1);   // no connect effect running
    EXPECT_EQ(u[12], -1);  // too faint to highlight
    EXPECT_EQ(u[14], 1);
    EXPECT_FLOAT_EQ(u[15], 0.8f);
    EXPECT_EQ(u[16], 3);
    EXPECT_EQ(u[26], 1);  // clamped
    EXPECT_EQ(u[76], 0);  // the main pass, at the backing scale
    EXPECT_EQ(u[77], 2);
    EXPECT_EQ(u[128], 1);
    EXPECT_EQ(u[129], 1);
    EXPECT_EQ(u[137], 1);
    EXPECT_EQ(u[154], 1);  // xy2 shares both ports of xy
    EXPECT_EQ((std::pair{u[155], u[156]}), (std::pair{2.0f, 3.0f}));
    EXPECT_EQ(u[187], 10);  // the first frame seeds the lag
    EXPECT_EQ(u[232], 0);
    EXPECT_EQ(u[236], 0);

    scene.endcap.opacity = 0.5f;
    const UniformArray caps = scene.endcapUniforms();
    EXPECT_EQ(caps[104], 0.5f);
    EXPECT_EQ(caps[111], 2);
}

TEST_F(SceneContentTest, HostileBoardsGiveBoundedFiniteOutput) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    std::vector<Node> nodes{card("nan", nan, 0),
                            card("inf", inf, -inf),
                            card("zero", 50, 50, 0, 0),
                            card("neg", 0, 0, -10, -10),
                            card("huge", 1e300, 1e300, 1e300, 1e300),
                            card("hub", 0, 0),
                            card("t", 300, 0)};
    std::vector<Edge> edges;
    for (const auto& a : nodes)
        for (const auto& b : nodes) edges.push_back(wire(a.id + ">" + b.id, a.id, b.id));
    edges.push_back(wire("dangling", "hub", "nowhere"));
    scene.rims.rimEnabled = true;
    scene.analysisStamps["nan"] = {NAN, INFINITY, 0};
    scene.rebuild(board(nodes, edges));
    scene.rebuild(board(nodes, edges));
    EXPECT_EQ(scene.edgeIndexById.size(), edges.size());
    if (scene.connWorldValid) {
        for (float v : {scene.connWorldMin[0], scene.connWorldMin[1], scene.connWorldMax[0], scene.connWorldMax[1]})
            EXPECT_TRUE(std::isfinite(v));
    }

    // Ten thousand wires on one card: every one is indexed, the drawn lists stop at the budget.
    RecordingGpuBuffers sizesOnly(false);
    SceneContent big(sizesOnly, connector, clock);
    big.maxWireFloats = 200'000;
    std::vector<Edge> many;
    for (int i = 0; i < 10'000; ++i) many.push_back(wire("w" + std::to_string(i), "hub", "t"));
    big.rebuild(board(nodes, many));
    EXPECT_EQ(big.edgeIndexById.size(), 10'000u);
    EXPECT_GT(big.connCount, 0);
    EXPECT_LT(sizesOnly.sizes["conn"], 200'000u + 200'000u);
    EXPECT_LT(big.edgeGeomCache.size(), 100u);
    EXPECT_EQ(big.mouthMasks.size(), 9'999u);
    big.plainWires = true;
    big.rebuild(board(nodes, many));
    EXPECT_LT(sizesOnly.sizes["plain"], 200'000u + 200'000u);
}

}  // namespace
}  // namespace tavik
