#pragma once
// One wire's cached geometry: its ribbon (drawn by the wire shader) and the
// end caps where it enters a card's port, with the key under which the scene
// keeps them between rebuilds. The key holds every input that shapes the
// lists (and a few look values that only the key carries), including the
// wire parameters' generation and the mouth mask, so a wire is rebuilt
// exactly when something it depends on changed.
//
// Main thread, inside the scene's rebuild; no state.
#include "core/board/connector_geometry.h"
#include "core/board/connector_params.h"
#include "core/board/wire_look.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavik {

// Room for `extra` more floats without giving up geometric growth: the scene
// appends card after card and wire after wire to one list, and an exact
// reserve per call would copy the whole list every time.
inline void reserveMore(std::vector<float>& out, std::size_t extra) {
    const std::size_t need = out.size() + extra;
    if (need > out.capacity()) out.reserve(std::max(need, 2 * out.capacity()));
}

// Board coordinates beyond this cannot be written as floats with any
// meaning (and overflow them further out); the scene's builders draw nothing
// for such input, as for NaN or infinite input.
inline constexpr double kMaxDrawnCoordinate = 1e15;
inline bool drawableCoordinate(double v) { return std::isfinite(v) && std::abs(v) <= kMaxDrawnCoordinate; }
inline bool drawablePoint(BoardPoint p) { return drawableCoordinate(p.x) && drawableCoordinate(p.y); }

// Mouth mask bits: the source (1) or target (2) port belongs to an earlier
// wire, which draws its cap.
inline constexpr int kMouthSourceShared = 1;
inline constexpr int kMouthTargetShared = 2;

struct EdgeGeomKey {
    double spx = 0;
    double spy = 0;
    double tpx = 0;
    double tpy = 0;
    std::string ss;
    std::string ts;
    float sDepth = 0;
    float tDepth = 0;
    int edgeIdx = 0;
    bool brain = false;
    bool silk = false;
    std::array<float, 3> color{};
    std::array<float, 4> gradA{};
    std::array<float, 4> gradB{};
    double w = 0;
    float dashOn = 0;
    float dashPeriod = 0;
    std::int64_t paramsGen = 0;
    int mouthMask = 0;

    // Numeric equality on every field: a NaN anywhere makes the key unequal
    // even to itself, so such a wire is simply rebuilt.
    bool operator==(const EdgeGeomKey&) const = default;

    // The key of a wire from its ends, sides, card depths, index, look, the
    // connector store's generation and its mouth mask.
    static EdgeGeomKey make(BoardPoint sp, BoardPoint tp, std::string_view ss, std::string_view ts, float sDepth,
                            float tDepth, int edgeIdx, const WireKind& look, std::int64_t paramsGen, int mouthMask);
};

// End-cap vertex: end point x, y; outward direction x, y; corner u, v; cap
// size; tint r, g, b; edge index; end flag (0 source, 1 target).
inline constexpr std::size_t kEndcapFloats = 12;
// Plain-wire cap vertex: centre x, y; offset x, y; rim flag; tone r, g, b, a.
inline constexpr std::size_t kPlainCapFloats = 9;

struct EdgeGeom {
    EdgeGeomKey key;
    std::vector<float> connV;    // ConnectorGeometry::kVertexFloats per vertex
    std::vector<float> endcapV;  // kEndcapFloats per vertex
};

// The scene's per-wire geometry, by edge id.
using EdgeGeomCache = std::unordered_map<std::string, EdgeGeom>;

// The wire tint the ribbon and caps carry.
std::array<float, 3> edgeTint(bool brain);

// Builds one wire with the given (current) parameters. Both lists are empty
// when the ends are at most 0.5 apart or not finite; the entry is still worth
// caching under its key.
EdgeGeom buildEdgeGeom(const EdgeGeomKey& key, BoardPoint sp, BoardPoint tp, std::string_view ss, std::string_view ts,
                       const WireKind& look, int edgeIdx, int mouthMask, const ConnectorParams& p);

// A filled disc of twelve triangles (36 vertices, kPlainCapFloats each)
// around `centre`: per triangle the centre vertex, then the rim at i/12 and
// (i+1)/12 of a turn. A centre or radius that is not finite appends nothing.
void appendPlainCap(std::vector<float>& out, BoardPoint centre, double radius, const std::array<float, 4>& tone);

}  // namespace tavik
