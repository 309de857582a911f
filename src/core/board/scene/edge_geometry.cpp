#include "core/board/scene/edge_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavik {

EdgeGeomKey EdgeGeomKey::make(BoardPoint sp, BoardPoint tp, std::string_view ss, std::string_view ts, float sDepth,
                              float tDepth, int edgeIdx, const WireKind& look, std::int64_t paramsGen, int mouthMask) {
    return EdgeGeomKey{.spx = sp.x,
                       .spy = sp.y,
                       .tpx = tp.x,
                       .tpy = tp.y,
                       .ss = std::string(ss),
                       .ts = std::string(ts),
                       .sDepth = sDepth,
                       .tDepth = tDepth,
                       .edgeIdx = edgeIdx,
                       .brain = look.brain,
                       .silk = look.baseStyle,
                       .color = look.rgb,
                       .gradA = look.tintDim,
                       .gradB = look.tintBright,
                       .w = look.weight,
                       .dashOn = look.dashOn,
                       .dashPeriod = look.dashPeriod,
                       .paramsGen = paramsGen,
                       .mouthMask = mouthMask};
}

std::array<float, 3> edgeTint(bool brain) {
    return brain ? std::array<float, 3>{0.78f, 0.81f, 0.88f} : std::array<float, 3>{0.835f, 0.845f, 0.86f};
}

EdgeGeom buildEdgeGeom(const EdgeGeomKey& key, BoardPoint sp, BoardPoint tp, std::string_view ss, std::string_view ts,
                       const WireKind& look, int edgeIdx, int mouthMask, const ConnectorParams& p) {
    EdgeGeom geom{.key = key, .connV = {}, .endcapV = {}};
    const double len = std::hypot(tp.x - sp.x, tp.y - sp.y);
    if (!drawablePoint(sp) || !drawablePoint(tp) || !(len > 0.5)) return geom;

    const std::array<float, 3> tint = edgeTint(look.brain);
    geom.connV =
        ConnectorGeometry::strip(sp, tp, ss, ts, look.brain, look.dashOn, look.dashPeriod, tint, edgeIdx, p, 0.0f, 1.0);

    // Caps are as wide as the wire. A port shared with an earlier wire
    // already has that wire's cap; a second one would double its glow.
    const float size = ConnectorGeometry::width(len, look.brain, p);
    auto cap = [&](BoardPoint at, std::string_view side, float endFlag) {
        static constexpr std::array<std::array<float, 2>, 6> corners{
            {{-1, -1}, {1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-1, 1}}};
        const BoardPoint dir = ConnectorGeometry::outward(side);
        for (const auto& c : corners) {
            geom.endcapV.insert(geom.endcapV.end(), {float(at.x), float(at.y), float(dir.x), float(dir.y), c[0], c[1],
                                                     size, tint[0], tint[1], tint[2], float(edgeIdx), endFlag});
        }
    };
    geom.endcapV.reserve(2 * 6 * kEndcapFloats);
    if (!(mouthMask & kMouthSourceShared)) cap(sp, ss, 0);
    if (!(mouthMask & kMouthTargetShared)) cap(tp, ts, 1);
    return geom;
}

void appendPlainCap(std::vector<float>& out, BoardPoint centre, double radius, const std::array<float, 4>& tone) {
    if (!std::isfinite(radius) || !drawablePoint(centre)) return;
    reserveMore(out, 36 * kPlainCapFloats);
    const float cx = float(centre.x);
    const float cy = float(centre.y);
    for (int i = 0; i < 12; ++i) {
        const double a0 = 2 * std::numbers::pi * i / 12;
        const double a1 = 2 * std::numbers::pi * (i + 1) / 12;
        out.insert(out.end(), {cx, cy, 0.0f, 0.0f, 0.0f, tone[0], tone[1], tone[2], tone[3]});
        out.insert(out.end(), {cx, cy, float(radius * std::cos(a0)), float(radius * std::sin(a0)), 1.0f, tone[0],
                               tone[1], tone[2], tone[3]});
        out.insert(out.end(), {cx, cy, float(radius * std::cos(a1)), float(radius * std::sin(a1)), 1.0f, tone[0],
                               tone[1], tone[2], tone[3]});
    }
}

}  // namespace tavik
