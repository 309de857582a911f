#pragma once
// The connect gesture in the scene: the preview ribbon along the path the
// user drags a new wire on, and the short effect when the wire is made (a
// halo at both ends, a sweep, a flare). Freshly made wires keep the frame
// loop awake for a second. Times are scene seconds passed in by the caller,
// so the same numbers drive the effect and the frame's uniforms.
//
// Main thread, like the rest of the scene.
#include "core/board/board_model.h"
#include "core/board/connector_geometry.h"
#include "core/board/scene/gpu_buffers.h"
#include "core/board/scene/uniform_array.h"

#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavik {

// The preview's grey: darker in the light look, a touch bluer in the dark
// one, brighter once the end snaps onto a port.
std::array<float, 4> previewColour(bool light, bool snapped, float alpha);

class ConnectEffects {
public:
    static constexpr double kSweepDur = 0.25;
    static constexpr double kFlareDur = 0.45;

    explicit ConnectEffects(GpuBuffers& gpu) : gpu_(gpu) {}

    // Replaces the preview ribbon (key "preview"). No path, fewer than two
    // points or an alpha of 0.01 or less clears it. Snapped previews are
    // solid and a little wider; loose ones are dashed 6 on a period of 14.
    void setConnectPreview(const std::optional<std::vector<BoardPoint>>& pts, bool snapped, double alpha,
                           double widthScale, bool light);

    // Starts (or restarts) the effect for a new wire at scene time `now`: the
    // halo of the source side and of the target side. A wire whose card is
    // not among `nodes` starts nothing.
    void beginConnectFX(const Edge& edge, const std::vector<Node>& nodes, const std::set<std::string>& raisedIds,
                        double now);

    // Whether a wire was established at most a second before `elapsed`.
    bool hasLiveEstablish(float elapsed) const;

    // Slots 9 (sweep progress, −1 idle), 10 (sweep fade) and 11 (flare) at
    // scene time `now`; ends the effect once it is over.
    void updateUniforms(UniformArray& u, double now);

    bool previewBuf = false;
    int previewCount = 0;
    bool fxActive = false;
    double fxStart = 0;
    bool fxHaloBuf = false;
    int fxHaloCount = 0;
    // The effect has no bar geometry; kept so the frame can test it like the
    // other buffers.
    bool fxBarBuf = false;
    int fxBarCount = 0;
    // Scene time at which each new wire (by edge id) was made; the view fills
    // it, the frame prunes it.
    std::map<std::string, float> establishBirth;

private:
    GpuBuffers& gpu_;
    std::vector<float> preview_;
    std::vector<float> halo_;
};

}  // namespace tavik
