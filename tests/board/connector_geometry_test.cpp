// A wire's curve, its triangle strip and the packing of the wire tuning into
// the scene's uniform block: the segment counts and bleed, the vertex layout,
// the straight ends, the carrier envelope, and hostile input staying bounded.
#include "core/board/connector_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavik {
namespace {

using namespace ConnectorGeometry;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::vector<float> plainStrip(BoardPoint sp, BoardPoint tp, const char* sSide = "right", const char* tSide = "left",
                              const ConnectorParams& p = {}) {
    return strip(sp, tp, sSide, tSide, false, 0, 0, {1, 1, 1}, 0, p);
}

std::size_t vertexCount(const std::vector<float>& v) { return v.size() / kVertexFloats; }

// The vertex on the plus side of point j of a strip of M points.
const float* pointVertex(const std::vector<float>& v, std::size_t j, std::size_t M) {
    const std::size_t vertex = j + 1 < M ? 6 * j : 6 * (M - 2) + 2;
    return v.data() + vertex * kVertexFloats;
}

TEST(ConnectorGeometryTest, OutwardDirectionsBySide) {
    struct Case {
        const char* side;
        BoardPoint dir;
    };
    for (const Case& c : std::vector<Case>{{"left", {-1, 0}},
                                           {"in", {-1, 0}},
                                           {"port:3", {1, 0}},
                                           {"port:", {1, 0}},
                                           {"right", {1, 0}},
                                           {"top", {0, -1}},
                                           {"bottom", {0, 1}},
                                           {"", {0, 1}},
                                           {"Left", {0, 1}},
                                           {"Port:1", {0, 1}}})
        EXPECT_EQ(outward(c.side), c.dir) << '"' << c.side << '"';
}

TEST(ConnectorGeometryTest, WidthTakesTheCapThenTheFloor) {
    ConnectorParams p;
    EXPECT_FLOAT_EQ(width(100, false, p), 13);
    EXPECT_FLOAT_EQ(width(10, false, p), 3.2f);
    EXPECT_FLOAT_EQ(width(3, false, p), 3);
    EXPECT_FLOAT_EQ(width(1000, true, p), 14) << "brain wires get the boost";
    p.sizeMin = 20;
    EXPECT_FLOAT_EQ(width(1000, false, p), 20) << "the floor wins over the cap";
}

TEST(ConnectorGeometryTest, StripLengthsFollowTheSegmentCountAndTheBleed) {
    struct Case {
        const char* name;
        double length;
        ConnectorParams p;
        std::size_t points;  // M
    };
    ConnectorParams noBleed;
    noBleed.glassBleed = 0;
    ConnectorParams edgeBleed;  // w 1, bleed exactly 0.5: not enough to bleed
    edgeBleed.size = 1;
    edgeBleed.sizeMin = 0.5f;
    edgeBleed.glassBleed = 0.5f;
    const std::vector<Case> cases = {
        {"100 pt", 100, {}, 309 + 1 + 12},
        {"1000 pt, capped", 1000, {}, 1100 + 1 + 12},
        {"10 pt, lowest count, still bleeds", 10, {}, 220 + 1 + 12},
        {"3 pt, smallest width", 3, {}, 220 + 1 + 12},
        {"no bleed", 100, noBleed, 309 + 1},
        {"bleed of exactly 0.5", 100, edgeBleed, 309 + 1},
    };
    EXPECT_EQ(segmentCount(100), 309);
    EXPECT_EQ(segmentCount(1000), 1100);
    EXPECT_EQ(segmentCount(10), 220);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto v = plainStrip({0, 0}, {c.length, 0}, "right", "left", c.p);
        EXPECT_EQ(v.size() % kVertexFloats, 0u);
        EXPECT_EQ(vertexCount(v), 6 * (c.points - 1));
    }
    EXPECT_EQ(vertexCount(plainStrip({0, 0}, {100, 0})), 1926u);
    EXPECT_TRUE(plainStrip({0, 0}, {0.4, 0}).empty());
    EXPECT_EQ(axisPoints({0, 0}, {0.4, 0}, "right", "left", false, {}, 40),
              (std::vector<BoardPoint>{{0, 0}, {0.4, 0}}));
}

TEST(ConnectorGeometryTest, StripVerticesCarryTheWholeLayout) {
    // A straight 100 pt wire left to right: every point on y 0, the arc equal
    // to x plus the bleed.
    const std::size_t M = 322;
    const auto v = strip({0, 0}, {100, 0}, "right", "left", false, 5, 9, {0.1f, 0.2f, 0.3f}, 7, {}, 2);
    ASSERT_EQ(vertexCount(v), 6 * (M - 1));

    const float* first = pointVertex(v, 0, M);
    EXPECT_FLOAT_EQ(first[0], -8.45f) << "starts the full bleed behind the source";
    EXPECT_FLOAT_EQ(first[1], 0);
    EXPECT_FLOAT_EQ(first[2], 0);
    EXPECT_FLOAT_EQ(first[3], 1);
    EXPECT_FLOAT_EQ(first[4], 41.1f);
    EXPECT_EQ(first[5], 1);
    EXPECT_FLOAT_EQ(first[6], -8.45f) << "negative inside the bleed";
    EXPECT_EQ(first[7], 13);
    EXPECT_EQ(first[8], 7);
    EXPECT_EQ(first[9], 0.1f);
    EXPECT_EQ(first[10], 0.2f);
    EXPECT_EQ(first[11], 0.3f);
    EXPECT_EQ(first[12], 0);
    EXPECT_EQ(first[13], 0);
    EXPECT_EQ(first[14], 5);
    EXPECT_EQ(first[15], 9);
    EXPECT_EQ(first[16], 2);
    EXPECT_EQ(first[17], 1);

    const float* minus = first + kVertexFloats;  // point 0, minus side
    EXPECT_EQ(minus[5], -1);
    EXPECT_FLOAT_EQ(minus[3], -1) << "the normal flips on the minus side";
    EXPECT_EQ(minus[0], first[0]);

    const float* source = pointVertex(v, 6, M);
    EXPECT_FLOAT_EQ(source[0], 0);
    EXPECT_FLOAT_EQ(source[6], 0) << "distance 0 at the handle";

    const float* middle = pointVertex(v, M / 2, M);
    EXPECT_FLOAT_EQ(middle[4], 19.65f) << "narrow away from the cards";
    EXPECT_NEAR(middle[13], middle[0] + 8.45f, 1e-3);

    const float* last = pointVertex(v, M - 1, M);
    EXPECT_FLOAT_EQ(last[0], 108.45f);
    EXPECT_FLOAT_EQ(last[12], 1);
    EXPECT_NEAR(last[13], 116.9f, 1e-3);
    EXPECT_FLOAT_EQ(last[6], -8.45f);

    // Running the other way turns the normals round, and the sign with them.
    const auto back = plainStrip({100, 0}, {0, 0}, "left", "right");
    EXPECT_EQ(back[17], -1);
}

TEST(ConnectorGeometryTest, WireLeavesEachHandleStraightAlongItsSide) {
    // Downward out of the source, down into the target from above.
    const BoardPoint sp{0, 0}, tp{200, 150};
    const auto v = plainStrip(sp, tp, "bottom", "top");
    const std::size_t M = vertexCount(v) / 6 + 1;
    ASSERT_EQ(M, std::size_t(segmentCount(250)) + 1 + 12);
    const std::size_t iS = 6, iT = M - 7;
    const float straightRun = 13 * 0.2f;
    int onRay = 0;
    for (std::size_t j = 0; j < M; ++j) {
        const float* q = pointVertex(v, j, M);
        const float a = q[13] - pointVertex(v, iS, M)[13];
        if (a > straightRun - 0.1f) break;
        EXPECT_FLOAT_EQ(q[0], 0) << "point " << j;
        EXPECT_NEAR(q[1], a, 1e-3) << "point " << j;
        ++onRay;
    }
    EXPECT_GT(onRay, 6 + 3) << "the bleed and a few curve points";
    EXPECT_FLOAT_EQ(pointVertex(v, 0, M)[1], -8.45f);
    EXPECT_FLOAT_EQ(pointVertex(v, iT, M)[0], 200);
    EXPECT_FLOAT_EQ(pointVertex(v, iT, M)[1], 150);
    EXPECT_FLOAT_EQ(pointVertex(v, M - 1, M)[1], 150 + 8.45f) << "bleeds down into the card below its top";

    const auto axis = axisPoints(sp, tp, "bottom", "top", false, {}, 40);
    ASSERT_EQ(axis.size(), 41u);
    EXPECT_EQ(axis.front(), sp);
    EXPECT_EQ(axis.back(), tp);
    EXPECT_NEAR(axis[20].x, 100, 1e-9) << "a symmetric wire crosses its middle";
    EXPECT_NEAR(axis[20].y, 75, 1e-9);
}

TEST(ConnectorGeometryTest, CarrierIsWideNearTheCardsAndNarrowsToItsFloor) {
    struct Case {
        float distance;
        float half;
    };
    for (const Case& c : std::vector<Case>{{-5, 41.1f},
                                           {0, 41.1f},
                                           {35.1f, 41.1f},
                                           {40, 10 * (4.9f / 11.7f) + 41.1f * (1 - 4.9f / 11.7f)},
                                           {43.17f, 19.65f},
                                           {46.8f, 19.65f},
                                           {1000, 19.65f}})
        EXPECT_NEAR(carrier(c.distance, 13), c.half, 2e-3) << "at " << c.distance;
    EXPECT_FLOAT_EQ(carrier(std::numeric_limits<float>::quiet_NaN(), 13), 41.1f);
    EXPECT_TRUE(std::isfinite(carrier(5, 0))) << "a zero width";
}

TEST(ConnectorGeometryTest, NormalsAndArcOfSmallPolylines) {
    EXPECT_TRUE(normalsAndArc({}).normals.empty());
    const auto one = normalsAndArc({{5, 5}});
    EXPECT_EQ(one.normals, (std::vector<std::array<float, 2>>{{0, 0}}));
    EXPECT_EQ(one.arc, std::vector<float>{0});

    const auto corner = normalsAndArc({{0, 0}, {10, 0}, {10, 10}});
    const float r = std::sqrt(0.5f);
    EXPECT_EQ(corner.normals[0], (std::array<float, 2>{0, 1}));
    EXPECT_FLOAT_EQ(corner.normals[1][0], -r);
    EXPECT_FLOAT_EQ(corner.normals[1][1], r);
    EXPECT_EQ(corner.normals[2], (std::array<float, 2>{-1, 0})) << "the last point uses the last segment";
    EXPECT_EQ(corner.arc, (std::vector<float>{0, 10, 20}));

    // A full turn back cancels the sum: the next segment's normal stands in.
    const auto turn = normalsAndArc({{0, 0}, {10, 0}, {0, 0}});
    EXPECT_EQ(turn.normals[1], (std::array<float, 2>{0, -1}));

    const auto still = normalsAndArc({{3, 3}, {3, 3}});
    EXPECT_FLOAT_EQ(still.arc[1], 1e-6f) << "lengths are floored";
    EXPECT_TRUE(std::isfinite(still.normals[0][0]) && std::isfinite(still.normals[1][1]));
}

TEST(ConnectorGeometryTest, PackWritesEachTuningValueToItsSlot) {
    ConnectorParams p;
    const auto& knobs = connectorKnobs();
    for (std::size_t i = 0; i < knobs.size(); ++i) p.*(knobs[i].second.path) = float(i) + 0.5f;
    UniformArray u;
    u.fill(-7);
    u[ConnectorUniforms::kBackingScaleSlot] = 2;
    ConnectorUniforms::pack(u, p, 1);

    const std::vector<std::pair<int, const char*>> slots = {
        {64, "flareLen"},  {65, "flarePow"},   {66, "shoulder"},   {67, "shoulderKFar"}, {68, "shoulderK"},
        {69, "shoulderA"}, {70, "emitGain"},   {71, "filW"},       {72, "filK"},         {73, "filA"},
        {74, "cardFade"},  {75, "exposure"},   {78, "overGain"},   {79, "baseH"},        {80, "baseLen"},
        {81, "baseA"},     {82, "lowA"},       {83, "lowOff"},     {84, "lowW"},         {85, "flareBias"},
        {86, "baseK"},     {87, "skirtOff"},   {88, "skirtGain"},  {89, "skirtTrim"},    {90, "skirtLen"},
        {91, "filWH0"},    {92, "whiteLevel"}, {93, "filDip"},     {94, "filDipU"},      {95, "filDipW"},
        {96, "lutMix"},    {99, "bloomGain"},  {100, "bodyGain2"}, {101, "railSep"}};
    for (const auto& [slot, name] : slots) EXPECT_EQ(u[slot], p.*(connectorKnob(name)->path)) << "slot " << slot;
    EXPECT_EQ(u[76], 1);
    EXPECT_EQ(u[77], 2) << "the frame's backing scale when no scale is given";
    for (int untouched : {0, 63, 97, 98, 102, 239}) EXPECT_EQ(u[untouched], -7) << "slot " << untouched;

    ConnectorUniforms::pack(u, p, 2, 0.5f);
    EXPECT_EQ(u[76], 2);
    EXPECT_EQ(u[77], 0.5f);
}

TEST(ConnectorGeometryTest, HostileInputGivesBoundedOutput) {
    const std::size_t most = 6 * (1100 + 12) * kVertexFloats;
    struct Case {
        const char* name;
        BoardPoint sp, tp;
        bool empty;
    };
    for (const Case& c : std::vector<Case>{{"NaN source", {kNaN, 0}, {100, 0}, true},
                                           {"infinite target", {0, 0}, {kInf, kInf}, true},
                                           {"zero length", {50, 50}, {50, 50}, true},
                                           {"far apart", {-1e300, 0}, {1e300, 0}, false},
                                           {"far from the origin", {1e12, 1e12}, {1e12 + 300, 1e12}, false}}) {
        SCOPED_TRACE(c.name);
        const auto v = plainStrip(c.sp, c.tp);
        EXPECT_EQ(v.empty(), c.empty);
        EXPECT_LE(v.size(), most);
        EXPECT_LE(axisPoints(c.sp, c.tp, "right", "left", false, {}, 40).size(), 41u);
    }

    ConnectorParams broken;
    broken.size = std::numeric_limits<float>::quiet_NaN();
    broken.straight = std::numeric_limits<float>::infinity();
    broken.glassBleed = std::numeric_limits<float>::quiet_NaN();
    EXPECT_LE(plainStrip({0, 0}, {400, 0}, "right", "left", broken).size(), most);
    EXPECT_LE(strip({0, 0}, {400, 0}, "port:0", "in", true, 0, 0, {}, 0, {}, 0, kNaN).size(), most);

    EXPECT_EQ(axisPoints({0, 0}, {100, 0}, "right", "left", false, {}, 0).size(), 2u);
    EXPECT_EQ(axisPoints({0, 0}, {100, 0}, "right", "left", false, {}, -3).size(), 2u);
    EXPECT_LE(axisPoints({0, 0}, {100, 0}, "right", "left", false, {}, std::numeric_limits<int>::max()).size(),
              (1u << 16) + 1);
}

TEST(ConnectorGeometryTest, AppendStripAddsAfterWhatIsThere) {
    std::vector<float> out{42};
    appendStrip(out, {0, 0}, {100, 0}, "right", "left", false, 0, 0, {1, 1, 1}, 0, {});
    appendStrip(out, {0, 0}, {0.2, 0}, "right", "left", false, 0, 0, {1, 1, 1}, 0, {});
    ASSERT_EQ(out.size(), 1 + 1926 * kVertexFloats);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(std::vector<float>(out.begin() + 1, out.end()), plainStrip({0, 0}, {100, 0}));
}

}  // namespace
}  // namespace tavik
