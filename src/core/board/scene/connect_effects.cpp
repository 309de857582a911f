#include "core/board/scene/connect_effects.h"

#include "core/board/scene/builders.h"
#include "core/board/scene/card_index.h"
#include "core/board/wire_look.h"

#include <algorithm>
#include <cmath>

namespace tavik {

std::array<float, 4> previewColour(bool light, bool snapped, float alpha) {
    if (light) {
        const float m = (snapped ? 0.08f : 0.14f) * alpha;
        return {m, m, std::min(m, 1.0f), alpha};
    }
    const float m = (snapped ? 0.95f : 0.82f) * alpha;
    return {m, m, std::min(m * 1.04f, 1.0f), alpha};
}

void ConnectEffects::setConnectPreview(const std::optional<std::vector<BoardPoint>>& pts, bool snapped, double alpha,
                                       double widthScale, bool light) {
    preview_.clear();
    if (!pts || pts->size() < 2 || !(alpha > 0.01)) {
        previewBuf = false;
        previewCount = 0;
        return;
    }
    const PolylineNormals na = polylineNormalsAndArc(*pts);
    const double k = snapped ? 1.15 : 0.9;
    const float dashOn = snapped ? 0.0f : 6.0f;
    const float dashPeriod = snapped ? 0.0f : 14.0f;
    appendRibbon(preview_, *pts, na.normals, na.arc, widthScale * k, static_cast<float>(widthScale * 0.9),
                 previewColour(light, snapped, static_cast<float>(alpha)), dashOn, dashPeriod, -1);
    previewBuf = gpu_.makeBuffer(preview_, "preview");
    previewCount = static_cast<int>(preview_.size() / kRibbonFloats);
}

void ConnectEffects::beginConnectFX(const Edge& edge, const std::vector<Node>& nodes,
                                    const std::set<std::string>& raisedIds, double now) {
    CardIndex cards;
    cards.build(nodes, raisedIds);
    const Node* source = cards.find(edge.source);
    const Node* target = cards.find(edge.target);
    if (!source || !target) return;

    const auto [sv, tv] = wireSides(edge, *source, *target);
    const std::string ss(sv), ts(tv);
    std::set<std::string> lit;
    halo_.clear();
    addLit(halo_, *source, ss, handlePoint(*source, ss), cards.depth(source->id), lit);
    addLit(halo_, *target, ts, handlePoint(*target, ts), cards.depth(target->id), lit);

    fxHaloBuf = gpu_.makeBuffer(halo_, "fxHalo");
    fxHaloCount = static_cast<int>(halo_.size() / kLitFloats);
    fxBarBuf = false;
    fxBarCount = 0;
    fxStart = now;
    fxActive = true;
}

bool ConnectEffects::hasLiveEstablish(float elapsed) const {
    return std::any_of(establishBirth.begin(), establishBirth.end(),
                       [elapsed](const auto& e) { return elapsed - e.second <= 1.0f; });
}

void ConnectEffects::updateUniforms(UniformArray& u, double now) {
    auto idle = [&u] {
        u[9] = -1;
        u[10] = 0;
        u[11] = 0;
    };
    if (!fxActive) {
        idle();
        return;
    }
    const double t = now - fxStart;
    if (t <= kSweepDur) {
        u[9] = static_cast<float>(std::min(4 * t, 1.0));
        u[10] = static_cast<float>(std::min((kSweepDur - t) / 0.05, 1.0));
    } else {
        u[9] = -1;
        u[10] = 0;
    }
    double a;
    if (t < 0.05) {
        a = t / 0.05;
    } else {
        const double b = std::max((kFlareDur - t) / 0.4, 0.0);
        a = b * b * (3 - 2 * b);
    }
    u[11] = static_cast<float>(std::max(a, 0.0));
    // A NaN time (a clock gone wrong) ends the effect rather than holding it.
    if (!(t < kFlareDur)) {
        fxActive = false;
        idle();
        fxBarBuf = fxHaloBuf = false;
        fxBarCount = fxHaloCount = 0;
    }
}

}  // namespace tavik
