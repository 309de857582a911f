#include "core/board/scene/frame_uniforms.h"

#include "core/board/connector_params.h"
#include "core/board/scene/builders.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

bool finite(Vec2f v) { return std::isfinite(v[0]) && std::isfinite(v[1]); }

// A soft ceiling: a fraction of the viewport that saturates at ±0.35.
float parallax(float factor, float delta, float extent) {
    const float v = 0.35f * std::tanh(std::max(factor, 0.0f) * delta / std::max(extent, 1.0f) / 0.35f);
    return std::isfinite(v) ? v : 0.0f;
}

template <std::size_t N>
void writePairs(UniformArray& u, int countSlot, int firstSlot, const std::vector<std::pair<int, float>>& pairs,
                bool counted) {
    const std::size_t n = std::min(pairs.size(), N);
    for (std::size_t i = 0; i < n; ++i) {
        u[firstSlot + 2 * i] = static_cast<float>(pairs[i].first);
        u[firstSlot + 2 * i + 1] = pairs[i].second;
    }
    u[countSlot] = counted ? static_cast<float>(n) : 0.0f;
}

}  // namespace

void PanLag::step(UniformArray& u, float elapsed, Vec2f pan) {
    // A copy that went non-finite (a NaN pan once) would never recover by
    // following; start it again from the pan instead.
    if (!seeded || !finite(bgPan)) {
        bgPan = pan;
        seeded = true;
    }
    float dt = elapsed - lastElapsed;
    if (!(dt > 0)) dt = 0;  // also NaN
    dt = std::min(dt, 0.05f);
    const float k = std::exp(dt / -0.09f);
    for (int a = 0; a < 2; ++a) {
        bgPan[a] += (pan[a] - bgPan[a]) * (1 - k);
        const float lag = pan[a] - bgPan[a];
        u[uslot::kLaggedPan + a] = pan[a] + lag * -0.15f * 6;
    }
    lagPx = std::hypot(pan[0] - bgPan[0], pan[1] - bgPan[1]);
    lastElapsed = elapsed;
}

void Atmosphere::fill(UniformArray& u, float elapsed, Vec2f pan, Vec2f viewport) {
    u[uslot::kDrift] = std::max(driftAmp, 0.0f);
    u[uslot::kDrift + 1] = std::max(parallaxFactor, 0.0f);
    u[uslot::kDrift + 2] = std::max(wakeAmp, 0.0f);

    std::erase_if(wakes, [elapsed](const Wake& w) { return w.life < elapsed - w.birth; });
    if (wakes.size() > kMaxWakes) wakes.erase(wakes.begin(), wakes.end() - kMaxWakes);

    u[uslot::kWakeCount] = static_cast<float>(wakes.size());
    int s = uslot::kWakes;
    for (const Wake& w : wakes) {
        for (float v : {w.cx, w.cy, w.birth, w.halfW, w.halfH, w.life}) u[s++] = v;
    }
    for (; s <= uslot::kWakesEnd; ++s) u[s] = 0;

    for (int a = 0; a < 2; ++a)
        u[uslot::kParallax + a] = parallax(parallaxFactor, pan[a] - parallaxBasePan[a], viewport[a]);
}

void writeEstablishing(UniformArray& u, std::map<std::string, float>& establishBirth,
                       const std::unordered_map<std::string, int>& edgeIndexById, float elapsed) {
    // Kept while elapsed − birth ≤ 1.25; a NaN birth fails the test and goes.
    std::erase_if(establishBirth, [elapsed](const auto& e) { return !(elapsed - e.second <= 1.25f); });
    int n = 0;
    for (const auto& [id, birth] : establishBirth) {
        if (n >= kMaxEstablishing) break;
        const auto it = edgeIndexById.find(id);
        if (it == edgeIndexById.end()) continue;
        u[uslot::kEstablish + 2 * n] = static_cast<float>(it->second);
        u[uslot::kEstablish + 2 * n + 1] = birth;
        ++n;
    }
    u[uslot::kEstablishCount] = static_cast<float>(n);
}

void writeHeartbeat(UniformArray& u, const std::vector<std::pair<int, float>>& brainEdges, bool heartbeatOn) {
    writePairs<kMaxHeartbeatWires>(u, uslot::kHeartbeatCount, uslot::kHeartbeat, brainEdges, heartbeatOn);
}

void writeMouthMasks(UniformArray& u, const std::vector<std::pair<int, float>>& mouthMasks) {
    writePairs<kMaxMouthMasks>(u, uslot::kMouthCount, uslot::kMouths, mouthMasks, true);
}

void writeCameraBlur(UniformArray& u, bool blurRuns, Vec2f smear, int taps, float warp) {
    u[uslot::kSmear] = blurRuns ? smear[0] : 0;
    u[uslot::kSmear + 1] = blurRuns ? smear[1] : 0;
    u[uslot::kSmear + 2] = blurRuns ? static_cast<float>(taps) : 0;
    u[uslot::kSmear + 3] = blurRuns ? warp : 0;
}

UniformArray endcapUniforms(const UniformArray& u, const EndcapParams& endcap, const ConnectorParams& wire) {
    UniformArray r = u;
    int s = uslot::kEndcap;
    for (float v : {endcap.opacity, endcap.leafHeight, endcap.leafOutwardWidth, endcap.tipSharpness,
                    endcap.centerBrightness, endcap.verticalCoreWidth, endcap.belowAxisBias, u[uslot::kBacking],
                    wire.whiteLevel, endcap.bleedIn, endcap.coreExtend, endcap.topScale, endcap.bottomScale}) {
        r[s++] = v;
    }
    r[s] = std::clamp(wire.lutMix, 0.0f, 1.0f);
    return r;
}

}  // namespace tavik
