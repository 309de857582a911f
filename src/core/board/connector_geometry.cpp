#include "core/board/connector_geometry.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace ConnectorGeometry {

namespace {

// A caller asking for more centre-line points than this is not drawing or
// hit-testing a wire; the cap keeps a bad count from exhausting memory.
constexpr int kMaxAxisSegments = 1 << 16;

// Written so a NaN lands on the low end.
float clamp01(float v) { return v > 0 ? (v < 1 ? v : 1) : 0; }

// The weight with which a point `a` along the wire from an end is pulled
// onto that end's straight ray: 1 within the straight run L, easing to 0 over
// the blend length B after it.
double straightWeight(double a, double L, double B) {
    if (a <= L) return 1;
    if (a >= L + B) return 0;
    const double x = 1 - (a - L) / B;
    return x * x * x * (x * (6 * x - 15) + 10);
}

// Bends the first and last stretch of the curve onto straight rays out of
// the cards, so a wire leaves each handle square to its side. Lengths are
// measured along the polyline; `iS` and `iT` are the indices of the handle
// points themselves (points before `iS` and after `iT` get negative
// lengths and so stay on their rays).
void straightenEnds(std::vector<BoardPoint>& pts, std::size_t iS, std::size_t iT, double L, BoardPoint sp,
                    BoardPoint tp, BoardPoint I, BoardPoint J) {
    if (!(L > 0) || pts.size() < 2) return;
    std::vector<double> s(pts.size(), 0.0);
    for (std::size_t k = 1; k < pts.size(); ++k)
        s[k] = s[k - 1] + std::hypot(pts[k].x - pts[k - 1].x, pts[k].y - pts[k - 1].y);
    const double B = std::max(2.5 * L, 1.0);
    for (std::size_t k = 0; k < pts.size(); ++k) {
        const double a = s[k] - s[iS];
        const double b = s[iT] - s[k];
        BoardPoint& q = pts[k];
        const double ws = straightWeight(a, L, B);
        if (ws > 0) {
            q.x += (sp.x + a * I.x - q.x) * ws;
            q.y += (sp.y + a * I.y - q.y) * ws;
        }
        const double we = straightWeight(b, L, B);
        if (we > 0) {
            q.x += (tp.x + b * J.x - q.x) * we;
            q.y += (tp.y + b * J.y - q.y) * we;
        }
    }
}

void appendBezier(std::vector<BoardPoint>& pts, BoardPoint sp, BoardPoint c1, BoardPoint c2, BoardPoint tp, int segs) {
    for (int k = 0; k <= segs; ++k) {
        const double t = double(k) / segs;
        const double u = 1 - t;
        const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
        pts.push_back({a * sp.x + b * c1.x + c * c2.x + e * tp.x, a * sp.y + b * c1.y + c * c2.y + e * tp.y});
    }
}

double handleLength(double d) {
    const double reach = 0.42 * d;
    return reach > 34 ? reach : 34.0;
}

}  // namespace

BoardPoint outward(std::string_view side) {
    if (side == "left" || side == "in") return {-1, 0};
    if (side.starts_with("port:") || side == "right") return {1, 0};
    if (side == "top") return {0, -1};
    return {0, 1};
}

float width(double distance, bool brain, const ConnectorParams& p) {
    const double cap = double(p.size) + (brain ? double(p.brainBoost) : 0.0);
    return float(std::max(double(p.sizeMin), std::min(double(p.sizeCap) * distance, cap)));
}

float carrier(float distance, float w) {
    const float y = distance > 0 ? distance : 0;
    const float t = clamp01((y - 2.7f * w) / (0.9f * w));
    return std::max(1.05f * w + 6, 10 * t + (2.7f * w + 6) * (1 - t));
}

int segmentCount(double distance) {
    // Clamped as a double first, so a huge or NaN length never reaches an
    // integer conversion.
    const double n = std::trunc(distance / 0.55) + 128;
    if (!(n > 220)) return 220;
    if (n > 1100) return 1100;
    return int(n);
}

std::vector<BoardPoint> axisPoints(BoardPoint sp, BoardPoint tp, std::string_view sSide, std::string_view tSide,
                                   bool brain, const ConnectorParams& p, int segs) {
    const double d = std::hypot(tp.x - sp.x, tp.y - sp.y);
    if (!(d > 0.5) || !std::isfinite(d)) return {sp, tp};
    segs = std::clamp(segs, 1, kMaxAxisSegments);
    const float w = width(d, brain, p);
    const BoardPoint I = outward(sSide), J = outward(tSide);
    const double h = handleLength(d);
    std::vector<BoardPoint> pts;
    pts.reserve(std::size_t(segs) + 1);
    appendBezier(pts, sp, {sp.x + h * I.x, sp.y + h * I.y}, {tp.x + h * J.x, tp.y + h * J.y}, tp, segs);
    straightenEnds(pts, 0, pts.size() - 1, double(w) * double(p.straight), sp, tp, I, J);
    return pts;
}

NormalsAndArc normalsAndArc(const std::vector<BoardPoint>& points) {
    NormalsAndArc out;
    const std::size_t n = points.size();
    if (n == 0) return out;
    out.normals.assign(n, {0.f, 0.f});
    out.arc.assign(n, 0.f);
    if (n == 1) return out;

    std::vector<std::array<float, 2>> seg(n - 1);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const float ex = float(points[k + 1].x - points[k].x);
        const float ey = float(points[k + 1].y - points[k].y);
        const float len = std::max(std::sqrt(ex * ex + ey * ey), 1e-6f);
        seg[k] = {-ey / len, ex / len};
        out.arc[k + 1] = out.arc[k] + len;
    }
    auto unit = [](float x, float y, std::array<float, 2> fallback) -> std::array<float, 2> {
        const float len = std::sqrt(x * x + y * y);
        if (len > 1e-6f) return {x / len, y / len};
        return fallback;
    };
    out.normals[0] = unit(2 * seg[0][0], 2 * seg[0][1], {2 * seg[0][0], 2 * seg[0][1]});
    for (std::size_t k = 0; k + 1 < n; ++k) {
        const auto& a = seg[k];
        const auto& b = seg[std::min(k + 1, n - 2)];
        out.normals[k + 1] = unit(a[0] + b[0], a[1] + b[1], b);
    }
    return out;
}

void appendStrip(std::vector<float>& out, BoardPoint sp, BoardPoint tp, std::string_view sSide, std::string_view tSide,
                 bool brain, float dashOn, float dashPeriod, std::array<float, 3> tint, int edgeIndex,
                 const ConnectorParams& p, float mode, double handleMul) {
    const double d = std::hypot(tp.x - sp.x, tp.y - sp.y);
    if (!(d > 0.5) || !std::isfinite(d)) return;

    const float w = width(d, brain, p);
    const BoardPoint I = outward(sSide), J = outward(tSide);
    const int N = segmentCount(d);
    const float L = std::max(w * p.straight, 0.f);
    const float G = w * p.glassBleed;
    const bool bleed = G > 0.5f;

    // Bleed points run from G behind each handle up to it, so the wire
    // continues under the glass of both cards.
    std::vector<BoardPoint> pts;
    pts.reserve(std::size_t(N) + 1 + (bleed ? 12 : 0));
    if (bleed)
        for (int k = 0; k < 6; ++k) {
            const double f = double(G) * (6 - k) / 6;
            pts.push_back({sp.x - I.x * f, sp.y - I.y * f});
        }
    const std::size_t iS = pts.size();
    const double h = handleMul * handleLength(d);
    appendBezier(pts, sp, {sp.x + h * I.x, sp.y + h * I.y}, {tp.x + h * J.x, tp.y + h * J.y}, tp, N);
    const std::size_t iT = pts.size() - 1;
    if (bleed)
        for (int k = 1; k <= 6; ++k) {
            const double f = double(G) * k / 6;
            pts.push_back({tp.x - J.x * f, tp.y - J.y * f});
        }
    straightenEnds(pts, iS, iT, double(L), sp, tp, I, J);

    const std::size_t M = pts.size();
    const NormalsAndArc na = normalsAndArc(pts);

    // One sign for the whole wire, from its middle, so the shader can tell
    // the wire's two sides apart consistently along its length.
    const auto& mid = na.normals[M / 2];
    const float orient = (mid[1] > 0 || (std::fabs(mid[1]) <= 1e-4f && mid[0] > 0)) ? 1.f : -1.f;

    std::vector<float> dist(M), half(M);
    for (std::size_t k = 0; k < M; ++k) dist[k] = std::min(na.arc[iT] - na.arc[k], na.arc[k] - na.arc[iS]);
    half[0] = carrier(M > 1 ? std::min(dist[0], dist[1]) : dist[0], w);
    for (std::size_t k = 1; k < M; ++k)
        half[k] = carrier(std::min({dist[k - 1], dist[k], dist[std::min(k + 1, M - 1)]}), w);

    const float edge = float(edgeIndex);
    const float last = float(M - 1);
    auto vertex = [&](float* v, std::size_t j, float side) {
        v[0] = float(pts[j].x);
        v[1] = float(pts[j].y);
        v[2] = side * na.normals[j][0];
        v[3] = side * na.normals[j][1];
        v[4] = half[j];
        v[5] = side;
        v[6] = dist[j];
        v[7] = w;
        v[8] = edge;
        v[9] = tint[0];
        v[10] = tint[1];
        v[11] = tint[2];
        v[12] = float(j) / last;
        v[13] = na.arc[j];
        v[14] = dashOn;
        v[15] = dashPeriod;
        v[16] = mode;
        v[17] = orient;
    };
    const std::size_t start = out.size();
    out.resize(start + 6 * kVertexFloats * (M - 1));
    float* v = out.data() + start;
    for (std::size_t k = 0; k + 1 < M; ++k) {
        vertex(v, k, 1), v += kVertexFloats;
        vertex(v, k, -1), v += kVertexFloats;
        vertex(v, k + 1, 1), v += kVertexFloats;
        vertex(v, k, -1), v += kVertexFloats;
        vertex(v, k + 1, -1), v += kVertexFloats;
        vertex(v, k + 1, 1), v += kVertexFloats;
    }
}

std::vector<float> strip(BoardPoint sp, BoardPoint tp, std::string_view sSide, std::string_view tSide, bool brain,
                         float dashOn, float dashPeriod, std::array<float, 3> tint, int edgeIndex,
                         const ConnectorParams& p, float mode, double handleMul) {
    std::vector<float> out;
    appendStrip(out, sp, tp, sSide, tSide, brain, dashOn, dashPeriod, tint, edgeIndex, p, mode, handleMul);
    return out;
}

}  // namespace ConnectorGeometry

namespace ConnectorUniforms {

void pack(UniformArray& u, const ConnectorParams& p, int pass, float pxPerPt) {
    u[64] = p.flareLen;
    u[65] = p.flarePow;
    u[66] = p.shoulder;
    // The far and near shoulder sharpness sit in swapped order, as do the
    // flare bias and base sharpness below: the shader reads them so.
    u[67] = p.shoulderKFar;
    u[68] = p.shoulderK;
    u[69] = p.shoulderA;
    u[70] = p.emitGain;
    u[71] = p.filW;
    u[72] = p.filK;
    u[73] = p.filA;
    u[74] = p.cardFade;
    u[75] = p.exposure;
    u[76] = float(pass);
    u[77] = pxPerPt > 0 ? pxPerPt : u[kBackingScaleSlot];
    u[78] = p.overGain;
    u[79] = p.baseH;
    u[80] = p.baseLen;
    u[81] = p.baseA;
    u[82] = p.lowA;
    u[83] = p.lowOff;
    u[84] = p.lowW;
    u[85] = p.flareBias;
    u[86] = p.baseK;
    u[87] = p.skirtOff;
    u[88] = p.skirtGain;
    u[89] = p.skirtTrim;
    u[90] = p.skirtLen;
    u[91] = p.filWH0;
    u[92] = p.whiteLevel;
    u[93] = p.filDip;
    u[94] = p.filDipU;
    u[95] = p.filDipW;
    u[96] = p.lutMix;
    u[99] = p.bloomGain;
    u[100] = p.bodyGain2;
    u[101] = p.railSep;
}

}  // namespace ConnectorUniforms

}  // namespace tavik
