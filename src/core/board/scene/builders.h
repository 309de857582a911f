#pragma once
// The board scene's geometry builders: each turns a card or a polyline into
// vertex floats for one of the scene's render pipelines. All output is plain
// triangle lists; a builder appends whole vertices to the caller's array and
// never removes any. A band between consecutive points a and b is always six
// vertices in "quad order": a+, a-, b+, a-, b-, b+.
//
// Board points, x right and y down; doubles become floats when written.
// Degenerate or hostile input (zero or negative sizes, NaN or infinite
// positions) appends nothing rather than garbage: a card whose rectangle is
// not finite (or beyond 1e15 points, past what a float carries), or a wire
// whose ends are not, gives no vertices.
//
// Main thread (the scene's rebuild and render); no state, no locks.
#include "core/board/board_model.h"
#include "core/board/connector_geometry.h"
#include "core/board/scene/edge_geometry.h"

#include <array>
#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tavik {

// The shape of the glowing caps where a wire meets a card; the scene copies
// them into its end-cap uniforms.
struct EndcapParams {
    float opacity = 1.0f;
    float leafHeight = 1.8f;
    float leafOutwardWidth = 0.08f;
    float tipSharpness = 1.4f;
    float centerBrightness = 6.5f;
    float verticalCoreWidth = 0.015f;
    float belowAxisBias = 1.0f;
    float bleedIn = 0.35f;
    float coreExtend = 1.0f;
    float topScale = 0.95f;
    float bottomScale = 0.83f;

    bool operator==(const EndcapParams&) const = default;
};

// Scene times of a card's analysis animation.
struct AnalysisStamp {
    float begin = 0;
    float land = 0;
    float end = 0;
};

using Rgba = std::array<float, 4>;
using Vec2f = std::array<float, 2>;

// Floats per vertex of each builder's layout.
inline constexpr std::size_t kSilhouetteFloats = 8;
inline constexpr std::size_t kAnalysisEdgeFloats = 12;
inline constexpr std::size_t kRimEdgeFloats = 12;
inline constexpr std::size_t kRibbonFloats = 16;
inline constexpr std::size_t kLitFloats = 6;

// The corner radius of a card type: "note" 18, "frame" 13, any other 16.
float cardCornerRadius(std::string_view type);

// Silhouette vertex: position x, y; offset from the card centre x, y; half
// width; half height; corner radius; depth.
void appendSilhouette(std::vector<float>& out, const Node& node, float depth);

// A card's rounded outline: 32 points with their outward unit normals,
// starting at (x + r, y) and running clockwise (y down); not closed. r is the
// card type's radius, at most half the shorter side. Empty for a card whose
// rectangle is not finite.
struct CardOutline {
    std::vector<Vec2f> pts;
    std::vector<Vec2f> nrm;
};
CardOutline roundedRectOutline(const Node& node);

// Analysis-edge vertex: position x, y; outline normal (negated on the minus
// side); 3.2; 2.2; perimeter fraction from the outline start (the closing
// band ends at exactly 1); side; depth; begin; land; end.
void appendAnalysisEdge(std::vector<float>& out, const Node& node, float depth, const AnalysisStamp& stamp);

// Rim-edge vertex: position x, y; outline normal (negated on the minus side);
// 3.4; 2.0; side; depth; outline normal y (never negated); selected 1/0; first
// contact index; contact count.
void appendRimEdge(std::vector<float>& out, const Node& node, float depth, bool selected, int contactStart,
                   int contactCount);

// The flat wire style: a cubic from the source handle (moved `startInset`
// along its side) to just outside the target, mitred, with disc caps and an
// arrowhead. Vertex: position x, y; offset x, y; side (+1/-1 on the band, 1 on
// a cap rim, 0 at a cap centre); tone r, g, b, a. A wire of n segments is
// 6n + 156 vertices; empty when the ends are at most 0.5 apart or not finite.
std::vector<float> plainStrip(BoardPoint sp, BoardPoint tp, std::string_view ss, std::string_view ts, const Rgba& tone,
                              double startInset);

// Normals (sum of the neighbouring segment normals, normalised with a 1e-5
// floor) and unfloored arc lengths of a polyline, one per point.
struct PolylineNormals {
    std::vector<Vec2f> normals;
    std::vector<float> arc;
};
PolylineNormals polylineNormalsAndArc(const std::vector<BoardPoint>& pts);

// A function of the strip parameter u (0 at the first point, 1 at the last).
using StripFn = std::function<float(float)>;

// Ribbon vertex: position x, y; normal (negated on the minus side); half
// width in world points; smallest half width in pixels; colour r, g, b, a;
// arc; dash on; dash period; side; edge index; flare. One colour for the
// whole ribbon. Fewer than two points (or normals/arc shorter than the
// points) append nothing.
void appendRibbon(std::vector<float>& out, const std::vector<BoardPoint>& pts, const std::vector<Vec2f>& normals,
                  const std::vector<float>& arc, double halfWorld, float minHalfPx, const Rgba& colour, float dashOn,
                  float dashPeriod, int edgeIndex, const StripFn& halfMul = {}, const StripFn& flareFn = {});

// The glow that lights the side of a card where a wire lands: three layered
// quads along that side, centred at the contact. Lit-glow vertex: position x,
// y; corner along the side (-1/1); corner across it (-1 inward, 1 outward);
// depth; alpha. A card side ("id|side") is lit once per `done` set.
void addLit(std::vector<float>& out, const Node& node, const std::string& side, BoardPoint contact, float depth,
            std::set<std::string>& done);

// Keeps only the cached wire geometry of wires still on the board.
void pruneEdgeGeomCache(EdgeGeomCache& cache, const std::vector<Edge>& edges);

}  // namespace tavik
