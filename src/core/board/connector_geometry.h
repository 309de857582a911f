#pragma once
// A wire's curve and the triangle strip the wire shader draws, and the
// packing of the wire tuning into the scene's uniform block. The drawn wire,
// the hit-tested wire (`axisPoints` with 40 segments) and the dragged preview
// (`outward`) all come from here so they agree.
//
// Board points, x right and y down. Points come in as doubles; vertices and
// uniforms go out as floats. No state: safe from any thread. Non-finite
// inputs give bounded output (an empty strip or finite-sized arrays), never a
// crash.
#include "core/board/connector_params.h"
#include "core/board/scene/uniform_array.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace tavik {

struct BoardPoint {
    double x = 0;
    double y = 0;
    bool operator==(const BoardPoint&) const = default;
};

namespace ConnectorGeometry {

// Floats per strip vertex:
//  0,1 position; 2,3 unit normal (negated on the minus side); 4 carrier
//  half-width; 5 side (+1/-1); 6 signed distance to the nearer card edge
//  (negative inside the bleed); 7 wire width; 8 edge index; 9-11 tint rgb;
//  12 strip parameter 0..1; 13 arc length; 14 dash on; 15 dash period;
//  16 mode; 17 orientation sign of the whole wire.
inline constexpr std::size_t kVertexFloats = 18;

// The outward unit direction of a handle side: "left" and "in" (-1, 0);
// "port:..." and "right" (1, 0); "top" (0, -1); anything else (0, 1).
BoardPoint outward(std::string_view side);

// The width of a wire whose ends are `distance` apart:
// max(sizeMin, min(sizeCap * distance, size + brainBoost on brain wires)).
float width(double distance, bool brain, const ConnectorParams& p);

// The envelope half-width the strip must cover at `distance` from the nearer
// card edge, for a wire of width `w`.
float carrier(float distance, float w);

// The number of Bézier segments of a strip for ends `distance` apart:
// 220 to 1100.
int segmentCount(double distance);

// The wire's centre line as segs + 1 points (just the two ends when they are
// at most 0.5 apart). `segs` below 1 is taken as 1.
std::vector<BoardPoint> axisPoints(BoardPoint sp, BoardPoint tp, std::string_view sSide, std::string_view tSide,
                                   bool brain, const ConnectorParams& p, int segs);

struct NormalsAndArc {
    std::vector<std::array<float, 2>> normals;
    std::vector<float> arc;
};
// One unit normal and one arc length per point (lengths floored at 1e-6).
NormalsAndArc normalsAndArc(const std::vector<BoardPoint>& points);

// The wire's triangle vertices: 6 per segment of its M points (Bézier points
// plus six bleed points into each card when the bleed is over 0.5), so
// 18 * 6 * (M - 1) floats; empty when the ends are at most 0.5 apart or not
// finite. The scene passes mode 0 and handle multiplier 1.
std::vector<float> strip(BoardPoint sp, BoardPoint tp, std::string_view sSide, std::string_view tSide, bool brain,
                         float dashOn, float dashPeriod, std::array<float, 3> tint, int edgeIndex,
                         const ConnectorParams& p, float mode = 0, double handleMul = 1);
// The same vertices appended to `out` (which is grown once).
void appendStrip(std::vector<float>& out, BoardPoint sp, BoardPoint tp, std::string_view sSide, std::string_view tSide,
                 bool brain, float dashOn, float dashPeriod, std::array<float, 3> tint, int edgeIndex,
                 const ConnectorParams& p, float mode = 0, double handleMul = 1);

}  // namespace ConnectorGeometry

namespace ConnectorUniforms {

// The slot of the frame's backing scale (pixels per point), written by the
// scene and read by `pack`.
inline constexpr std::size_t kBackingScaleSlot = 6;

// Writes the wire tuning into slots 64 to 101 (97 and 98 untouched): slot 76
// is the pass, slot 77 `pxPerPt` when above 0, else slot 6's value.
void pack(UniformArray& u, const ConnectorParams& p, int pass, float pxPerPt = 0);

}  // namespace ConnectorUniforms

}  // namespace tavik
