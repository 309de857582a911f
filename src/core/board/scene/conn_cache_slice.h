#pragma once
// The wire cache: a picture of all wires around the viewport (plus a margin
// of 384 points on every side), drawn into the back of two textures one
// horizontal sixth per frame, so that a resting camera can show the picture
// instead of drawing every wire again. This is the whole decision of when to
// build, cancel, continue and swap; the drawing itself goes through
// `CacheSliceTarget`.
//
// Main thread only, like the scene that owns the state.
#include "core/board/connector_params.h"
#include "core/board/scene/cache_slice_target.h"
#include "core/board/scene/uniform_array.h"

#include <array>
#include <cstdint>
#include <optional>

namespace tavik {

// A build in progress: the slice to draw next and what it is drawn for.
struct ConnCacheBuild {
    int nextSlice = 0;
    std::array<float, 2> pan{};
    float scale = 0;
    std::int64_t gen = 0;
    std::array<float, 4> hl{};
};

// A request to build for this camera instead of the live one.
struct ConnCachePrebuild {
    std::array<float, 2> pan{};
    float scale = 1;
};

// The scene's wire cache fields: read and written by the builder, read by the
// replay decision and the frame.
struct ConnCacheState {
    bool connCacheFrontIsA = true;
    bool connCacheValid = false;
    std::array<float, 2> connCachePan{};
    float connCacheScale = 0;
    std::int64_t connCacheGen = 0;
    std::array<float, 4> connCacheHL{};
    std::optional<ConnectorParams> connCacheParams;
    std::optional<ConnectorParams> connCacheBuildParams;
    std::optional<ConnCacheBuild> connCacheBuild;
    std::int64_t connLastSeenGen = 0;
    int connGenStableFrames = 0;
    int connRestStillFrames = 0;
    int connBuildsDone = 0;
    std::optional<ConnCachePrebuild> connCachePrebuild;
    // Set when a slice was encoded; the frame reads and clears it.
    bool connSlicedThisFrame = false;
    // Set by the frame when it drew the wires live: the next call then draws
    // every remaining slice at once.
    bool connLastFrameLive = false;
};

// What the builder reads of the scene's wire content.
struct ConnCacheScene {
    bool plainWires = false;
    bool hasConnBuffer = false;  // the buffer of all wire vertices exists
    int connCount = 0;           // its vertex count
    std::int64_t connContentGen = 0;
    const ConnectorParams& params;  // the connector store's current record
    const UniformArray& u;          // the frame's uniform block
};

// One frame's camera and state.
struct ConnCacheFrame {
    double panX = 0;
    double panY = 0;
    double scale = 1;
    double viewportW = 0;  // points
    double viewportH = 0;  // points
    bool statics = false;  // nothing animates this frame
    std::array<float, 4> hlNow{};
    bool moving = false;
    float speedPtPerFrame = 0;
    bool zoomMoving = false;
};

inline constexpr int kConnCacheSlices = 6;
inline constexpr double kConnCacheMargin = 384;

// Called once per frame: may start, continue, cancel or finish a build.
void buildConnCacheSlice(ConnCacheState& st, const ConnCacheScene& scene, const ConnCacheFrame& frame,
                         CacheSliceTarget& target);

// The uniform copy a cache build draws with: the viewport widened by the
// margin, the build's scale, and no heartbeat.
UniformArray connCacheUniforms(const UniformArray& u, std::array<float, 2> pan, float scale, double viewportW,
                               double viewportH);

// The captured wires (opaque) with the captured effects drawn over them, as
// premultiplied BGRA of the wires' size; the wires alone when the effects
// cannot be read; none when the wires cannot be read.
std::optional<CachePixels> compositeFreeze(CacheSliceTarget& target);

}  // namespace tavik
