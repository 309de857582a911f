#include "core/board/scene/builders.h"

#include "core/board/wire_look.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace tavik {

namespace {

bool cardRectDrawable(const Node& node) {
    return drawableCoordinate(node.x) && drawableCoordinate(node.y) && drawableCoordinate(node.w) &&
           drawableCoordinate(node.h);
}

// The six corners of a quad as two triangles, in the order every card-sized
// quad of the scene uses.
constexpr std::array<std::array<float, 2>, 6> kCardQuadCorners{{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}};

// Quad order of a band from point a to point b: which point, and which side.
struct BandQuadCorner {
    int point;  // 0 = a, 1 = b
    float side;
};
constexpr std::array<BandQuadCorner, 6> kBandQuadOrder{{{0, 1}, {0, -1}, {1, 1}, {0, -1}, {1, -1}, {1, 1}}};

void appendFloats(std::vector<float>& out, std::initializer_list<float> values) { out.insert(out.end(), values); }

}  // namespace

float cardCornerRadius(std::string_view type) {
    if (type == "note") return 18;
    if (type == "frame") return 13;
    return 16;
}

void appendSilhouette(std::vector<float>& out, const Node& node, float depth) {
    if (!cardRectDrawable(node)) return;
    const double hw = node.w / 2;
    const double hh = node.h / 2;
    const double cx = node.x + hw;
    const double cy = node.y + hh;
    const float radius = cardCornerRadius(node.type);
    reserveMore(out, 6 * kSilhouetteFloats);
    for (const auto& c : kCardQuadCorners) {
        const double ox = c[0] * hw;
        const double oy = c[1] * hh;
        appendFloats(out, {float(cx + ox), float(cy + oy), float(ox), float(oy), float(hw), float(hh), radius, depth});
    }
}

CardOutline roundedRectOutline(const Node& node) {
    CardOutline outline;
    if (!cardRectDrawable(node)) return outline;
    const double r = std::min(std::min(node.w, node.h) / 2, double(cardCornerRadius(node.type)));
    const double x = node.x;
    const double y = node.y;
    const double w = node.w;
    const double h = node.h;
    outline.pts.reserve(32);
    outline.nrm.reserve(32);
    auto add = [&](double px, double py, double nx, double ny) {
        outline.pts.push_back({float(px), float(py)});
        outline.nrm.push_back({float(nx), float(ny)});
    };
    auto arc = [&](double ccx, double ccy, double startDeg) {
        for (int i = 0; i <= 6; ++i) {
            const double a = (startDeg + 15.0 * i) * std::numbers::pi / 180.0;
            add(ccx + r * std::cos(a), ccy + r * std::sin(a), std::cos(a), std::sin(a));
        }
    };
    add(x + r, y, 0, -1);
    arc(x + w - r, y + r, -90);
    add(x + w, y + r, 1, 0);
    arc(x + w - r, y + h - r, 0);
    add(x + w - r, y + h, 0, 1);
    arc(x + r, y + h - r, 90);
    add(x, y + h - r, -1, 0);
    arc(x + r, y + r, 180);
    return outline;
}

void appendAnalysisEdge(std::vector<float>& out, const Node& node, float depth, const AnalysisStamp& stamp) {
    const CardOutline outline = roundedRectOutline(node);
    const std::size_t n = outline.pts.size();
    if (n <= 2) return;
    std::vector<double> c(n + 1, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2f& a = outline.pts[i];
        const Vec2f& b = outline.pts[(i + 1) % n];
        c[i + 1] = c[i] + std::hypot(double(b[0]) - a[0], double(b[1]) - a[1]);
    }
    const double perimeter = std::max(c[n], 0.001);
    reserveMore(out, n * 6 * kAnalysisEdgeFloats);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t idx[2] = {i, (i + 1) % n};
        const float u[2] = {float(c[i] / perimeter), float(c[i + 1] / perimeter)};
        for (const BandQuadCorner& corner : kBandQuadOrder) {
            const Vec2f& p = outline.pts[idx[corner.point]];
            const Vec2f& nm = outline.nrm[idx[corner.point]];
            appendFloats(out, {p[0], p[1], corner.side * nm[0], corner.side * nm[1], 3.2f, 2.2f, u[corner.point],
                               corner.side, depth, stamp.begin, stamp.land, stamp.end});
        }
    }
}

void appendRimEdge(std::vector<float>& out, const Node& node, float depth, bool selected, int contactStart,
                   int contactCount) {
    const CardOutline outline = roundedRectOutline(node);
    const std::size_t n = outline.pts.size();
    if (n < 3) return;
    reserveMore(out, n * 6 * kRimEdgeFloats);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t idx[2] = {i, (i + 1) % n};
        for (const BandQuadCorner& corner : kBandQuadOrder) {
            const Vec2f& p = outline.pts[idx[corner.point]];
            const Vec2f& nm = outline.nrm[idx[corner.point]];
            appendFloats(out, {p[0], p[1], corner.side * nm[0], corner.side * nm[1], 3.4f, 2.0f, corner.side, depth,
                               nm[1], selected ? 1.0f : 0.0f, float(contactStart), float(contactCount)});
        }
    }
}

std::vector<float> plainStrip(BoardPoint sp, BoardPoint tp, std::string_view ss, std::string_view ts, const Rgba& tone,
                              double startInset) {
    std::vector<float> out;
    if (!drawablePoint(sp) || !drawablePoint(tp) || !drawableCoordinate(startInset)) return out;
    const BoardPoint in = ConnectorGeometry::outward(ss);
    const BoardPoint s{sp.x + startInset * in.x, sp.y + startInset * in.y};
    const double d = std::hypot(tp.x - s.x, tp.y - s.y);
    if (!(d > 0.5) || !std::isfinite(d)) return out;

    const BoardPoint c1 = control(s, ss, d);
    const BoardPoint c2 = control(tp, ts, d);
    const int n = std::clamp(int(std::min(d / 10, 1e6)), 16, 96);
    const BoardPoint j = ConnectorGeometry::outward(ts);
    const BoardPoint e{tp.x + 1.5 * j.x, tp.y + 1.5 * j.y};

    std::vector<BoardPoint> pts(n + 1);
    for (int k = 0; k <= n; ++k) {
        const double t = double(k) / n;
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, f = t * t * t;
        pts[k] = {a * s.x + b * c1.x + c * c2.x + f * e.x, a * s.y + b * c1.y + c * c2.y + f * e.y};
    }

    // Mitred normals keep the band's width constant through the bends; the
    // mitre is capped at twice the half width so sharp turns do not spike.
    auto leftNormal = [](BoardPoint from, BoardPoint to) {
        const double dx = to.x - from.x, dy = to.y - from.y;
        const double len = std::max(std::hypot(dx, dy), 1e-6);
        return BoardPoint{-dy / len, dx / len};
    };
    std::vector<BoardPoint> normals(n + 1);
    for (int k = 0; k <= n; ++k) {
        const BoardPoint na = k > 0 ? leftNormal(pts[k - 1], pts[k]) : BoardPoint{};
        const BoardPoint nb = k < n ? leftNormal(pts[k], pts[k + 1]) : BoardPoint{};
        const double sx = na.x + nb.x, sy = na.y + nb.y;
        const double sl = std::hypot(sx, sy);
        if (sl < 1e-4) {
            normals[k] = nb;
            continue;
        }
        const BoardPoint m{sx / sl, sy / sl};
        const double scale = std::max(nb.x * m.x + nb.y * m.y, 0.5);
        normals[k] = {m.x / scale, m.y / scale};
    }

    out.reserve(std::size_t(6 * n + 156) * kPlainCapFloats);
    auto band = [&](BoardPoint a, BoardPoint na, BoardPoint b, BoardPoint nb) {
        for (const BandQuadCorner& corner : kBandQuadOrder) {
            const BoardPoint p = corner.point == 0 ? a : b;
            const BoardPoint nm = corner.point == 0 ? na : nb;
            appendFloats(out, {float(p.x), float(p.y), float(nm.x), float(nm.y), corner.side, tone[0], tone[1], tone[2],
                               tone[3]});
        }
    };
    for (int k = 0; k < n; ++k) band(pts[k], normals[k], pts[k + 1], normals[k + 1]);
    appendPlainCap(out, s, 1, tone);

    // The arrowhead: two short strokes from the wire's end, the target side's
    // outward direction turned about 35.8° each way.
    for (const double z : {1.0, -1.0}) {
        const BoardPoint q{j.x + 0.72 * z * j.y, j.y - 0.72 * z * j.x};
        const double ql = std::hypot(q.x, q.y);
        const BoardPoint f{e.x + 13 * q.x / ql, e.y + 13 * q.y / ql};
        const BoardPoint nm{1.35 * -q.y / ql, 1.35 * q.x / ql};
        band(e, nm, f, nm);
        appendPlainCap(out, f, 1.35, tone);
    }
    appendPlainCap(out, e, 1.35, tone);
    return out;
}

PolylineNormals polylineNormalsAndArc(const std::vector<BoardPoint>& pts) {
    PolylineNormals result;
    const std::size_t n = pts.size();
    result.normals.reserve(n);
    result.arc.reserve(n);
    if (n == 0) return result;
    if (n == 1) {
        result.normals.push_back({0, 0});
        result.arc.push_back(0);
        return result;
    }
    auto normalised = [](float x, float y) {
        const float len = std::max(std::hypot(x, y), 1e-5f);
        return Vec2f{x / len, y / len};
    };
    std::vector<Vec2f> seg(n - 1);
    std::vector<float> len(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float ex = float(pts[k + 1].x) - float(pts[k].x);
        const float ey = float(pts[k + 1].y) - float(pts[k].y);
        len[k] = std::hypot(ex, ey);
        const float l = std::max(len[k], 1e-5f);
        seg[k] = {-ey / l, ex / l};
    }
    result.normals.push_back(normalised(seg[0][0], seg[0][1]));
    result.arc.push_back(0);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const Vec2f& a = seg[k];
        const Vec2f& b = seg[std::min(k + 1, n - 2)];
        result.normals.push_back(normalised(a[0] + b[0], a[1] + b[1]));
        result.arc.push_back(result.arc.back() + len[k]);
    }
    return result;
}

void appendRibbon(std::vector<float>& out, const std::vector<BoardPoint>& pts, const std::vector<Vec2f>& normals,
                  const std::vector<float>& arc, double halfWorld, float minHalfPx, const Rgba& colour, float dashOn,
                  float dashPeriod, int edgeIndex, const StripFn& halfMul, const StripFn& flareFn) {
    const std::size_t n = pts.size();
    if (n < 2 || normals.size() < n || arc.size() < n) return;
    std::vector<float> half(n);
    std::vector<float> flare(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float u = float(i) / float(std::max<std::size_t>(n - 1, 1));
        half[i] = float(halfMul ? halfWorld * halfMul(u) : halfWorld);
        flare[i] = flareFn ? flareFn(u) : 0.0f;
    }
    reserveMore(out, (n - 1) * 6 * kRibbonFloats);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (const BandQuadCorner& corner : kBandQuadOrder) {
            const std::size_t k = i + corner.point;
            appendFloats(out, {float(pts[k].x), float(pts[k].y), corner.side * normals[k][0],
                               corner.side * normals[k][1], half[k], minHalfPx, colour[0], colour[1], colour[2],
                               colour[3], arc[k], dashOn, dashPeriod, corner.side, float(edgeIndex), flare[k]});
        }
    }
}

void addLit(std::vector<float>& out, const Node& node, const std::string& side, BoardPoint contact, float depth,
            std::set<std::string>& done) {
    if (!done.insert(node.id + "|" + side).second) return;
    if (!cardRectDrawable(node)) return;

    // The edge the wire lands on: its line across, its run along, and the
    // outward direction o.
    double line, start, end, along;
    BoardPoint o, dir;
    if (side == "left" || side == "in") {
        o = {-1, 0}, dir = {0, 1}, line = node.x, start = node.y, end = node.y + node.h, along = contact.y;
    } else if (side == "right" || side.starts_with("port:")) {
        o = {1, 0}, dir = {0, 1}, line = node.x + node.w, start = node.y, end = node.y + node.h, along = contact.y;
    } else if (side == "top") {
        o = {0, -1}, dir = {1, 0}, line = node.y, start = node.x, end = node.x + node.w, along = contact.x;
    } else {
        o = {0, 1}, dir = {1, 0}, line = node.y + node.h, start = node.x, end = node.x + node.w, along = contact.x;
    }
    const double m = std::min(end - start - 16, 50.0) / 2;
    const double lo = start + 8 + m;
    const double hi = end - 8 - m;
    // The lower bound wins on an edge too short for both.
    const double centreAlong = std::isfinite(along) ? std::max(lo, std::min(hi, along)) : lo;
    const double across = line - 2 * (dir.x != 0 ? o.y : o.x);
    const BoardPoint centre = dir.x != 0 ? BoardPoint{centreAlong, across} : BoardPoint{across, centreAlong};

    struct Layer {
        double half, thickness;
        float alpha;
    };
    const Layer layers[3] = {{1.7 * m, 22, 0.06f}, {1.05 * m, 12, 0.12f}, {0.62 * m, 6, 0.28f}};
    reserveMore(out, 3 * 6 * kLitFloats);
    for (const Layer& layer : layers) {
        for (const auto& c : kCardQuadCorners) {
            const double k = c[1] > 0 ? layer.thickness : 0.32 * layer.thickness;
            const double px = centre.x + c[0] * layer.half * dir.x + c[1] * k * o.x;
            const double py = centre.y + c[0] * layer.half * dir.y + c[1] * k * o.y;
            appendFloats(out, {float(px), float(py), c[0], c[1], depth, layer.alpha});
        }
    }
}

void pruneEdgeGeomCache(EdgeGeomCache& cache, const std::vector<Edge>& edges) {
    std::unordered_set<std::string> live;
    live.reserve(edges.size());
    for (const Edge& edge : edges) live.insert(edge.id);
    std::erase_if(cache, [&](const auto& entry) { return !live.contains(entry.first); });
}

}  // namespace tavik
