// One wire's cached geometry: the end caps and their sizes, which ports get
// a cap, the cache key's sensitivity, and the plain wire's disc cap.
#include "core/board/scene/edge_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace tavik::test::scene_edge_geometry {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

float at(const std::vector<float>& out, std::size_t stride, std::size_t v, std::size_t slot) {
    return out.at(v * stride + slot);
}

WireKind look(bool brain) {
    WireKind k;
    k.brain = brain;
    k.rgb = {0.5f, 0.6f, 0.7f};
    return k;
}

EdgeGeom build(BoardPoint sp, BoardPoint tp, bool brain, int mask, const ConnectorParams& p = {}) {
    const WireKind k = look(brain);
    const EdgeGeomKey key = EdgeGeomKey::make(sp, tp, "right", "left", 1, 1, 4, k, 1, mask);
    return buildEdgeGeom(key, sp, tp, "right", "left", k, 4, mask, p);
}

TEST(SceneEdgeGeometryTest, CapSizeIsClampedBetweenMinimumAndLengthAndBrainCap) {
    ConnectorParams p;
    p.size = 10;
    p.sizeCap = 0.5f;
    p.sizeMin = 4;
    p.brainBoost = 6;
    struct Case {
        double length;
        bool brain;
        float size;
    };
    for (const Case& c : {Case{10, false, 5}, Case{100, true, 16}, Case{2, false, 4}, Case{100, false, 10}}) {
        SCOPED_TRACE(c.length);
        const EdgeGeom g = build({0, 0}, {c.length, 0}, c.brain, 0, p);
        ASSERT_EQ(g.endcapV.size(), 12 * kEndcapFloats);
        for (std::size_t v = 0; v < 12; ++v) EXPECT_FLOAT_EQ(at(g.endcapV, 12, v, 6), c.size);
    }
}

TEST(SceneEdgeGeometryTest, SharedPortsDropTheirCapsButKeepTheRibbon) {
    struct Case {
        int mask;
        std::size_t capVertices;
        std::set<float> endFlags;
    };
    for (const Case& c : {Case{0, 12, {0, 1}}, Case{1, 6, {1}}, Case{2, 6, {0}}, Case{3, 0, {}}}) {
        SCOPED_TRACE(c.mask);
        const EdgeGeom g = build({10, 20}, {210, 60}, false, c.mask);
        EXPECT_FALSE(g.connV.empty());
        EXPECT_EQ(g.connV.size() % ConnectorGeometry::kVertexFloats, 0u);
        ASSERT_EQ(g.endcapV.size(), c.capVertices * kEndcapFloats);
        std::set<float> flags;
        for (std::size_t v = 0; v < c.capVertices; ++v) {
            const float flag = at(g.endcapV, 12, v, 11);
            flags.insert(flag);
            // Each cap sits at its own end and faces out of its own side.
            EXPECT_EQ(at(g.endcapV, 12, v, 0), flag == 0 ? 10.0f : 210.0f);
            EXPECT_EQ(at(g.endcapV, 12, v, 2), flag == 0 ? 1.0f : -1.0f);
            EXPECT_EQ(at(g.endcapV, 12, v, 10), 4.0f);
        }
        EXPECT_EQ(flags, c.endFlags);
    }
    // Cap corners, two triangles: (-1,-1), (1,-1), (-1,1), (1,-1), (1,1), (-1,1).
    const EdgeGeom g = build({0, 0}, {100, 0}, false, 1);
    const float corners[6][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}};
    for (std::size_t v = 0; v < 6; ++v) {
        EXPECT_EQ(at(g.endcapV, 12, v, 4), corners[v][0]);
        EXPECT_EQ(at(g.endcapV, 12, v, 5), corners[v][1]);
    }
}

TEST(SceneEdgeGeometryTest, RibbonAndCapsCarryTheBrainOrPlainTint) {
    for (const bool brain : {false, true}) {
        const EdgeGeom g = build({0, 0}, {150, 40}, brain, 0);
        const std::array<float, 3> tint =
            brain ? std::array<float, 3>{0.78f, 0.81f, 0.88f} : std::array<float, 3>{0.835f, 0.845f, 0.86f};
        ASSERT_FALSE(g.connV.empty());
        const std::size_t verts = g.connV.size() / ConnectorGeometry::kVertexFloats;
        for (std::size_t v : {std::size_t(0), verts / 2, verts - 1}) {
            for (int c = 0; c < 3; ++c) EXPECT_EQ(at(g.connV, 18, v, 9 + c), tint[c]);
            EXPECT_EQ(at(g.connV, 18, v, 8), 4.0f);   // edge index
            EXPECT_EQ(at(g.connV, 18, v, 16), 0.0f);  // mode
        }
        for (int c = 0; c < 3; ++c) EXPECT_EQ(at(g.endcapV, 12, 0, 7 + c), tint[c]);
    }
}

TEST(SceneEdgeGeometryTest, ShortOrHostileWiresBuildNothingButKeepTheirKey) {
    for (const auto& [sp, tp] :
         std::vector<std::pair<BoardPoint, BoardPoint>>{{{0, 0}, {0.4, 0}},
                                                        {{kNaN, 0}, {100, 0}},
                                                        {{0, 0}, {std::numeric_limits<double>::infinity(), 5}},
                                                        {{0, 0}, {1e300, 0}}}) {
        const EdgeGeom g = build(sp, tp, false, 0);
        EXPECT_TRUE(g.connV.empty());
        EXPECT_TRUE(g.endcapV.empty());
        EXPECT_EQ(g.key.mouthMask, 0);
        EXPECT_EQ(g.key.edgeIdx, 4);
    }
}

TEST(SceneEdgeGeometryTest, KeyChangesWithEveryInputItHolds) {
    WireKind k = look(false);
    k.baseStyle = false;
    k.tintDim = {1, 2, 3, 4};
    k.tintBright = {5, 6, 7, 8};
    k.weight = 2.5;
    k.dashOn = 6;
    k.dashPeriod = 14;
    const EdgeGeomKey base = EdgeGeomKey::make({1, 2}, {3, 4}, "right", "port:next", 0.5f, 0.25f, 9, k, 7, 2);
    EXPECT_EQ(base.ts, "port:next");
    EXPECT_FALSE(base.silk);
    EXPECT_EQ(base.color, k.rgb);
    EXPECT_EQ(base.gradA, k.tintDim);
    EXPECT_EQ(base.gradB, k.tintBright);
    EXPECT_EQ(base.w, 2.5);
    EXPECT_EQ(base.paramsGen, 7);
    EXPECT_EQ(base, EdgeGeomKey::make({1, 2}, {3, 4}, "right", "port:next", 0.5f, 0.25f, 9, k, 7, 2));

    // A raised parameter generation changes every key, so every wire is
    // rebuilt; so does each other input.
    std::vector<EdgeGeomKey> changed(8, base);
    changed[0].paramsGen = 8;
    changed[1].mouthMask = 3;
    changed[2].tDepth = 0.3f;
    changed[3].ss = "left";
    changed[4].spy = 2.0000001;
    changed[5].gradB[3] = 0;
    changed[6].dashPeriod = 0;
    changed[7].color[2] = 0;
    for (const EdgeGeomKey& c : changed) EXPECT_NE(c, base);

    // A key holding a NaN is never equal, so such a wire is simply rebuilt.
    EdgeGeomKey nan = base;
    nan.spx = kNaN;
    EXPECT_NE(nan, nan);
}

TEST(SceneEdgeGeometryTest, PlainCapIsTwelveTrianglesAroundItsCentre) {
    std::vector<float> out;
    const std::array<float, 4> tone{0.1f, 0.2f, 0.3f, 0.9f};
    appendPlainCap(out, {5, 6}, 2, tone);
    ASSERT_EQ(out.size(), 36 * kPlainCapFloats);
    for (std::size_t v = 0; v < 36; ++v) {
        EXPECT_EQ(at(out, 9, v, 0), 5.0f);
        EXPECT_EQ(at(out, 9, v, 1), 6.0f);
        const bool centre = v % 3 == 0;
        EXPECT_EQ(at(out, 9, v, 4), centre ? 0.0f : 1.0f);
        EXPECT_NEAR(std::hypot(at(out, 9, v, 2), at(out, 9, v, 3)), centre ? 0.0 : 2.0, 1e-5);
        EXPECT_EQ(at(out, 9, v, 8), 0.9f);
    }
    // Triangle 0 spans 0° to 30°; the last ends back at 0°.
    EXPECT_FLOAT_EQ(at(out, 9, 1, 2), 2);
    EXPECT_NEAR(at(out, 9, 2, 3), 1, 1e-5);
    EXPECT_NEAR(at(out, 9, 35, 2), 2, 1e-5);
    EXPECT_NEAR(at(out, 9, 35, 3), 0, 1e-5);

    out.clear();
    appendPlainCap(out, {0, 0}, kNaN, tone);
    EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tavik::test::scene_edge_geometry
