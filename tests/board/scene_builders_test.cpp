// The scene's geometry builders: card outlines and the bands built on them,
// the flat wire with its arrowhead, ribbons, the lit glow of a card side,
// and their behaviour on cards and wires that make no sense.
#include "core/board/scene/builders.h"

#include "scene_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace tavik::test::scene_builders {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Float `slot` of vertex `v` in a layout of `stride` floats.
float at(const std::vector<float>& out, std::size_t stride, std::size_t v, std::size_t slot) {
    return out.at(v * stride + slot);
}

bool allFinite(const std::vector<float>& out) {
    for (float f : out)
        if (!std::isfinite(f)) return false;
    return true;
}

TEST(SceneBuildersTest, OutlineAndSilhouetteRadiiFollowTheCardType) {
    struct Case {
        const char* type;
        double w, h;
        float outlineR, silhouetteR;
    };
    for (const Case& c : {Case{"note", 100, 20, 10, 18}, Case{"frame", 200, 100, 13, 13},
                          Case{"step", 200, 100, 16, 16}, Case{"note", 300, 300, 18, 18}}) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
        const Node n = test::card("c1", 40, 60, c.w, c.h, c.type);
        const CardOutline o = roundedRectOutline(n);
        ASSERT_EQ(o.pts.size(), 32u);
        ASSERT_EQ(o.nrm.size(), 32u);
        EXPECT_FLOAT_EQ(o.pts[0][0], float(40 + c.outlineR));
        EXPECT_FLOAT_EQ(o.pts[0][1], 60.0f);
        // The straight runs' points repeat the arc end before them, and the
        // last arc closes onto the first point without an extra point.
        for (std::size_t k : {8u, 16u, 24u}) {
            EXPECT_NEAR(o.pts[k][0], o.pts[k - 1][0], 1e-3);
            EXPECT_NEAR(o.pts[k][1], o.pts[k - 1][1], 1e-3);
        }
        EXPECT_NEAR(o.pts[31][0], o.pts[0][0], 1e-3);
        EXPECT_NEAR(o.pts[31][1], o.pts[0][1], 1e-3);
        EXPECT_FLOAT_EQ(o.pts[8][0], float(40 + c.w));  // (x + w, y + r)
        EXPECT_FLOAT_EQ(o.pts[8][1], float(60 + c.outlineR));
        for (const Vec2f& nm : o.nrm) EXPECT_NEAR(std::hypot(nm[0], nm[1]), 1.0, 1e-5);

        std::vector<float> sil;
        appendSilhouette(sil, n, 0.25f);
        ASSERT_EQ(sil.size(), 6 * kSilhouetteFloats);
        for (std::size_t v = 0; v < 6; ++v) {
            EXPECT_EQ(at(sil, 8, v, 6), c.silhouetteR);
            EXPECT_EQ(at(sil, 8, v, 7), 0.25f);
        }
    }
}

TEST(SceneBuildersTest, SilhouetteCornersRunInTriangleOrderAroundTheCentre) {
    std::vector<float> sil;
    appendSilhouette(sil, test::card("c1", 10, 20, 100, 40, "step"), 1);
    const float expected[6][4] = {{10, 20, -50, -20}, {110, 20, 50, -20}, {110, 60, 50, 20},
                                  {10, 20, -50, -20}, {110, 60, 50, 20},  {10, 60, -50, 20}};
    for (std::size_t v = 0; v < 6; ++v) {
        for (std::size_t s = 0; s < 4; ++s) EXPECT_FLOAT_EQ(at(sil, 8, v, s), expected[v][s]) << v << "/" << s;
        EXPECT_FLOAT_EQ(at(sil, 8, v, 4), 50);
        EXPECT_FLOAT_EQ(at(sil, 8, v, 5), 20);
    }
}

TEST(SceneBuildersTest, AnalysisEdgeRunsTheWholePerimeterAndEndsAtExactlyOne) {
    std::vector<float> out;
    appendAnalysisEdge(out, test::card("c1", 0, 0, 200, 100, "step"), 0.5f, AnalysisStamp{1, 2, 3});
    ASSERT_EQ(out.size(), 32 * 6 * kAnalysisEdgeFloats);
    const std::size_t last = 32 * 6 - 1;  // b+ of the closing band
    EXPECT_EQ(at(out, 12, last, 6), 1.0f);
    EXPECT_EQ(at(out, 12, 0, 6), 0.0f);
    float prev = 0;
    for (std::size_t v = 0; v < 32 * 6; ++v) {
        const float side = at(out, 12, v, 7);
        EXPECT_EQ(std::abs(side), 1.0f);
        EXPECT_EQ(at(out, 12, v, 4), 3.2f);
        EXPECT_EQ(at(out, 12, v, 5), 2.2f);
        EXPECT_EQ(at(out, 12, v, 8), 0.5f);
        EXPECT_EQ(at(out, 12, v, 9), 1.0f);
        EXPECT_EQ(at(out, 12, v, 11), 3.0f);
        const float u = at(out, 12, v, 6);
        EXPECT_GE(u + 1e-6f, v % 6 == 0 ? prev : 0.0f);
        if (v % 6 == 0) prev = u;
    }
    // Quad order: a+, a-, b+, a-, b-, b+; the minus side carries the negated
    // normal. The first point's normal is (0, -1).
    EXPECT_EQ(at(out, 12, 0, 3), -1.0f);
    EXPECT_EQ(at(out, 12, 1, 3), 1.0f);
}

TEST(SceneBuildersTest, RimCarriesItsContactRangeSelectionAndUnsignedNormalY) {
    std::vector<float> out;
    appendRimEdge(out, test::card("c1", 0, 0, 120, 80, "note"), 0.75f, true, 3, 2);
    ASSERT_EQ(out.size(), 32 * 6 * kRimEdgeFloats);
    for (std::size_t v = 0; v < 32 * 6; ++v) {
        EXPECT_EQ(at(out, 12, v, 4), 3.4f);
        EXPECT_EQ(at(out, 12, v, 5), 2.0f);
        EXPECT_EQ(at(out, 12, v, 7), 0.75f);
        EXPECT_EQ(at(out, 12, v, 9), 1.0f);
        EXPECT_EQ(at(out, 12, v, 10), 3.0f);
        EXPECT_EQ(at(out, 12, v, 11), 2.0f);
        // Slot 8 is the outline normal's y, never negated: the minus side's
        // slot 3 is its negation.
        EXPECT_EQ(at(out, 12, v, 3), at(out, 12, v, 6) * at(out, 12, v, 8));
    }
    out.clear();
    appendRimEdge(out, test::card("c1", 0, 0, 120, 80, "note"), 0, false, 0, 0);
    EXPECT_EQ(at(out, 12, 0, 9), 0.0f);
}

// Segments of a plain wire from its vertex count (6n + 156).
int plainSegments(const std::vector<float>& out) { return (int(out.size() / kPlainCapFloats) - 156) / 6; }

TEST(SceneBuildersTest, PlainWireSegmentCountFollowsItsLength) {
    const Rgba tone{0.2f, 0.3f, 0.4f, 1};
    struct Case {
        double length;
        int segments;
    };
    for (const Case& c : {Case{500, 50}, Case{80, 16}, Case{2000, 96}, Case{0.6, 16}}) {
        SCOPED_TRACE(c.length);
        const std::vector<float> out = plainStrip({0, 0}, {c.length, 0}, "right", "left", tone, 0);
        ASSERT_EQ(out.size() % kPlainCapFloats, 0u);
        EXPECT_EQ(plainSegments(out), c.segments);
        EXPECT_EQ(out.size() / kPlainCapFloats, std::size_t(6 * c.segments + 156));
        for (std::size_t v = 0; v < out.size() / kPlainCapFloats; ++v) {
            EXPECT_EQ(at(out, 9, v, 5), tone[0]);
            EXPECT_EQ(at(out, 9, v, 8), tone[3]);
        }
    }
    EXPECT_EQ(plainStrip({0, 0}, {500, 0}, "right", "left", tone, 0).size(), 456 * kPlainCapFloats);
}

TEST(SceneBuildersTest, PlainWireStartsOutsideItsInsetAndEndsJustOutsideTheTarget) {
    const Rgba tone{1, 1, 1, 1};
    const std::vector<float> out = plainStrip({100, 100}, {100, 400}, "bottom", "top", tone, 20);
    const int n = plainSegments(out);
    // First band vertex: the start point moved 20 along the source side.
    EXPECT_FLOAT_EQ(at(out, 9, 0, 0), 100);
    EXPECT_FLOAT_EQ(at(out, 9, 0, 1), 120);
    // Last band vertex (b+ of the last segment): 1.5 outside the target.
    const std::size_t lastBand = std::size_t(6 * n - 1);
    EXPECT_FLOAT_EQ(at(out, 9, lastBand, 0), 100);
    EXPECT_FLOAT_EQ(at(out, 9, lastBand, 1), 398.5f);
    // A straight vertical run: the mitred normals are unit and point left.
    EXPECT_NEAR(at(out, 9, 6, 2), -1, 1e-5);
    EXPECT_NEAR(at(out, 9, 6, 3), 0, 1e-5);
    // Through a bend the mitred normal keeps the band's full width: its
    // projection on the outgoing segment's normal is 1.
    const std::vector<float> bent = plainStrip({0, 0}, {200, 150}, "right", "top", tone, 0);
    const int bn = plainSegments(bent);
    for (int k = 1; k < bn; ++k) {
        const std::size_t a = std::size_t(6 * k);  // a+ of segment k
        const double dx = at(bent, 9, a + 2, 0) - at(bent, 9, a, 0);
        const double dy = at(bent, 9, a + 2, 1) - at(bent, 9, a, 1);
        const double len = std::hypot(dx, dy);
        EXPECT_NEAR((at(bent, 9, a, 2) * -dy + at(bent, 9, a, 3) * dx) / len, 1.0, 1e-4) << k;
    }
    // The start disc of radius 1 follows the band.
    const std::size_t startCap = std::size_t(6 * n);
    EXPECT_EQ(at(out, 9, startCap, 4), 0.0f);
    EXPECT_FLOAT_EQ(at(out, 9, startCap, 1), 120);
    EXPECT_NEAR(std::hypot(at(out, 9, startCap + 1, 2), at(out, 9, startCap + 1, 3)), 1.0, 1e-5);
}

TEST(SceneBuildersTest, ArrowheadStrokesAreThirteenPointsAtAbout36Degrees) {
    const std::vector<float> out = plainStrip({0, 0}, {300, 0}, "right", "left", {1, 1, 1, 1}, 0);
    const int n = plainSegments(out);
    // After the band and the 36-vertex start cap come, per stroke, six band
    // vertices (a+ at the wire end, b+ at the tip) and a 36-vertex cap.
    const double wantDeg = std::atan(0.72) * 180 / std::numbers::pi;
    std::set<int> signs;
    for (int stroke = 0; stroke < 2; ++stroke) {
        const std::size_t base = std::size_t(6 * n + 36 + stroke * 42);
        const float ex = at(out, 9, base, 0), ey = at(out, 9, base, 1);
        const float fx = at(out, 9, base + 2, 0), fy = at(out, 9, base + 2, 1);
        EXPECT_FLOAT_EQ(ex, 298.5f);  // J = (-1, 0) for "left": e = tp + 1.5 J
        EXPECT_FLOAT_EQ(ey, 0);
        EXPECT_NEAR(std::hypot(fx - ex, fy - ey), 13, 1e-4);
        const double deg = std::atan2(fy - ey, fx - ex) * 180 / std::numbers::pi;
        // Measured from J = (-1, 0), i.e. 180°.
        EXPECT_NEAR(180 - std::abs(deg), wantDeg, 1e-3);
        signs.insert(deg > 0 ? 1 : -1);
        EXPECT_NEAR(std::hypot(at(out, 9, base, 2), at(out, 9, base, 3)), 1.35, 1e-5);
        EXPECT_NEAR(std::hypot(at(out, 9, base + 6 + 1, 2), at(out, 9, base + 6 + 1, 3)), 1.35, 1e-5);
    }
    EXPECT_EQ(signs.size(), 2u);  // one stroke each way
}

TEST(SceneBuildersTest, PolylineNormalsSumNeighboursAndArcIsUnfloored) {
    const std::vector<BoardPoint> pts{{0, 0}, {10, 0}, {10, 0}, {10, 10}};
    const PolylineNormals r = polylineNormalsAndArc(pts);
    ASSERT_EQ(r.normals.size(), 4u);
    ASSERT_EQ(r.arc.size(), 4u);
    EXPECT_FLOAT_EQ(r.normals[0][0], 0);
    EXPECT_FLOAT_EQ(r.normals[0][1], 1);
    // The repeated point adds nothing to the arc (no floor on lengths).
    EXPECT_EQ(r.arc[1], 10);
    EXPECT_EQ(r.arc[2], 10);
    EXPECT_EQ(r.arc[3], 20);
    // Last point: its segment counted twice, normalised: (-1, 0).
    EXPECT_FLOAT_EQ(r.normals[3][0], -1);
    EXPECT_NEAR(r.normals[3][1], 0, 1e-6);
    for (const Vec2f& nm : r.normals) EXPECT_TRUE(std::isfinite(nm[0]) && std::isfinite(nm[1]));
    // Coincident points and a full reversal give zero normals, not NaNs.
    for (const auto& degenerate : std::vector<std::vector<BoardPoint>>{{{3, 4}, {3, 4}}, {{0, 0}, {5, 0}, {0, 0}}}) {
        const PolylineNormals d = polylineNormalsAndArc(degenerate);
        for (const Vec2f& nm : d.normals) EXPECT_TRUE(std::isfinite(nm[0]) && std::isfinite(nm[1]));
    }
    EXPECT_EQ(polylineNormalsAndArc({{3, 4}}).normals.size(), 1u);
    EXPECT_TRUE(polylineNormalsAndArc({}).arc.empty());
}

TEST(SceneBuildersTest, RibbonHasOneColourAndEvaluatesWidthAndFlareAlongIt) {
    const std::vector<BoardPoint> pts{{0, 0}, {10, 0}, {20, 0}};
    const PolylineNormals pn = polylineNormalsAndArc(pts);
    std::vector<float> out;
    const Rgba colour{0.1f, 0.2f, 0.3f, 0.4f};
    appendRibbon(
        out, pts, pn.normals, pn.arc, 2.0, 0.9f, colour, 6, 14, 7, [](float u) { return 1 + u; },
        [](float u) { return 10 * u; });
    ASSERT_EQ(out.size(), 2 * 6 * kRibbonFloats);
    for (std::size_t v = 0; v < 12; ++v) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(at(out, 16, v, 6 + c), colour[c]);
        EXPECT_EQ(at(out, 16, v, 5), 0.9f);
        EXPECT_EQ(at(out, 16, v, 11), 6.0f);
        EXPECT_EQ(at(out, 16, v, 12), 14.0f);
        EXPECT_EQ(at(out, 16, v, 14), 7.0f);
        EXPECT_EQ(at(out, 16, v, 3), at(out, 16, v, 13));  // normal (0, 1) times side
    }
    // Second segment's b+ is the last point: u = 1.
    EXPECT_FLOAT_EQ(at(out, 16, 11, 4), 4.0f);
    EXPECT_FLOAT_EQ(at(out, 16, 11, 15), 10.0f);
    EXPECT_FLOAT_EQ(at(out, 16, 11, 10), 20.0f);
    // First a+: u = 0.
    EXPECT_FLOAT_EQ(at(out, 16, 0, 4), 2.0f);
    EXPECT_FLOAT_EQ(at(out, 16, 0, 15), 0.0f);

    out.clear();
    appendRibbon(out, {{0, 0}}, {{0, 1}}, {0}, 2, 1, colour, 0, 0, -1);
    appendRibbon(out, pts, {{0, 1}}, pn.arc, 2, 1, colour, 0, 0, -1);  // too few normals
    EXPECT_TRUE(out.empty());
    appendRibbon(out, pts, pn.normals, pn.arc, 2, 1, colour, 0, 0, -1);
    EXPECT_EQ(at(out, 16, 0, 4), 2.0f);
    EXPECT_EQ(at(out, 16, 0, 15), 0.0f);
}

TEST(SceneBuildersTest, LitGlowLightsEachCardSideOncePerEffect) {
    const Node n = test::card("s1", 100, 200, 80, 30, "step");
    std::set<std::string> done;
    std::vector<float> out;
    addLit(out, n, "left", {100, 260}, 0.5f, done);
    ASSERT_EQ(out.size(), 3 * 6 * kLitFloats);
    addLit(out, n, "left", {100, 205}, 0.5f, done);
    EXPECT_EQ(out.size(), 3 * 6 * kLitFloats);
    EXPECT_TRUE(done.contains("s1|left"));

    // A 30-point side: m = 7, the centre pinned at y + 15 whatever the
    // contact, 2 points inside the left edge.
    const double m = 7;
    const struct {
        double half, t;
        float alpha;
    } layers[3] = {{1.7 * m, 22, 0.06f}, {1.05 * m, 12, 0.12f}, {0.62 * m, 6, 0.28f}};
    for (int l = 0; l < 3; ++l) {
        const std::size_t v0 = std::size_t(l * 6);
        // Corner (-1, -1): up the side, inward (right).
        EXPECT_FLOAT_EQ(at(out, 6, v0, 0), float(102 + 0.32 * layers[l].t));
        EXPECT_FLOAT_EQ(at(out, 6, v0, 1), float(215 - layers[l].half));
        // Corner (1, 1): down the side, outward (left).
        EXPECT_FLOAT_EQ(at(out, 6, v0 + 2, 0), float(102 - layers[l].t));
        EXPECT_FLOAT_EQ(at(out, 6, v0 + 2, 1), float(215 + layers[l].half));
        EXPECT_EQ(at(out, 6, v0 + 2, 2), 1.0f);
        EXPECT_EQ(at(out, 6, v0 + 2, 3), 1.0f);
        EXPECT_EQ(at(out, 6, v0, 4), 0.5f);
        EXPECT_EQ(at(out, 6, v0, 5), layers[l].alpha);
    }

    // Other sides of the same card, and the port sides that light the right
    // edge, each light once.
    struct Side {
        const char* side;
        float ox, oy;  // outward direction, read from the outward corner
    };
    for (const Side& s : {Side{"right", 1, 0}, Side{"port:next", 1, 0}, Side{"top", 0, -1}, Side{"bottom", 0, 1},
                          Side{"whatever", 0, 1}}) {
        SCOPED_TRACE(s.side);
        std::set<std::string> fresh;
        std::vector<float> o;
        addLit(o, n, s.side, {140, 215}, 0, fresh);
        ASSERT_EQ(o.size(), 3 * 6 * kLitFloats);
        // Outer minus inner corner of the first layer across the edge:
        // (22 + 0.32 × 22) along o.
        const float dx = at(o, 6, 2, 0) - at(o, 6, 0, 0);
        const float dy = at(o, 6, 2, 1) - at(o, 6, 0, 1);
        const float across = s.ox != 0 ? dx * s.ox : dy * s.oy;
        EXPECT_NEAR(across, 22 * 1.32, 1e-4);
    }
}

TEST(SceneBuildersTest, HostileCardsAndWiresGiveBoundedOutput) {
    const Rgba tone{1, 1, 1, 1};
    for (const Node& bad : {test::card("c1", kNaN, 0, 100, 100, "step"), test::card("c1", 0, kInf, 100, 100, "step"),
                            test::card("c1", 0, 0, kNaN, 10, "note"), test::card("c1", 0, 0, 10, -kInf, "frame")}) {
        std::vector<float> out;
        appendSilhouette(out, bad, 0);
        appendAnalysisEdge(out, bad, 0, {});
        appendRimEdge(out, bad, 0, false, 0, 0);
        std::set<std::string> done;
        addLit(out, bad, "left", {0, 0}, 0, done);
        EXPECT_TRUE(out.empty());
        EXPECT_TRUE(roundedRectOutline(bad).pts.empty());
    }
    // Zero-sized and inverted cards still give finite vertices.
    for (const Node& flat : {test::card("c1", 5, 5, 0, 0, "step"), test::card("c1", 5, 5, 0, 40, "note"),
                             test::card("c1", 5, 5, -10, 30, "step")}) {
        std::vector<float> out;
        appendSilhouette(out, flat, 0);
        appendAnalysisEdge(out, flat, 0, {});
        appendRimEdge(out, flat, 0, false, 0, 0);
        std::set<std::string> done;
        addLit(out, flat, "top", {kNaN, kInf}, 0, done);
        EXPECT_FALSE(out.empty());
        EXPECT_TRUE(allFinite(out));
    }
    // Wires with ends that are not numbers, infinitely far, or too close.
    EXPECT_TRUE(plainStrip({kNaN, 0}, {100, 0}, "right", "left", tone, 0).empty());
    EXPECT_TRUE(plainStrip({0, 0}, {kInf, 0}, "right", "left", tone, 0).empty());
    EXPECT_TRUE(plainStrip({0, 0}, {100, 0}, "right", "left", tone, kNaN).empty());
    EXPECT_TRUE(plainStrip({0, 0}, {0.4, 0}, "right", "left", tone, 0).empty());
    EXPECT_TRUE(plainStrip({0, 0}, {1e300, 1e300}, "right", "left", tone, 0).empty());
    const std::vector<float> huge = plainStrip({0, 0}, {1e12, 0}, "right", "left", tone, 0);
    EXPECT_EQ(plainSegments(huge), 96);
    // A U-turn (both sides facing the same way) stays finite.
    EXPECT_TRUE(allFinite(plainStrip({0, 0}, {0, 1}, "right", "right", tone, 0)));
}

TEST(SceneBuildersTest, PruningKeepsOnlyWiresStillOnTheBoard) {
    EdgeGeomCache cache;
    cache["e1"] = EdgeGeom{};
    cache["e2"] = EdgeGeom{};
    cache["gone"] = EdgeGeom{};
    Edge e1;
    e1.id = "e1";
    Edge e2;
    e2.id = "e2";
    Edge e3;
    e3.id = "e3";
    pruneEdgeGeomCache(cache, {e1, e2, e3});
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_TRUE(cache.contains("e1"));
    EXPECT_TRUE(cache.contains("e2"));
    pruneEdgeGeomCache(cache, {});
    EXPECT_TRUE(cache.empty());
}

}  // namespace
}  // namespace tavik::test::scene_builders
