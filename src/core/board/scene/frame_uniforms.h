#pragma once
// The frame's side of the scene's uniform block: which slot holds what, and
// the values that carry state from frame to frame (the background's lagging
// pan, the card wakes, the parallax). The shaders read the block by slot
// number, so the numbers below are the contract with them.
#include "core/board/scene/builders.h"
#include "core/board/scene/uniform_array.h"

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavik {

struct ConnectorParams;

namespace uslot {
inline constexpr int kPanX = 0;
inline constexpr int kViewportW = 2;
inline constexpr int kScale = 4;
inline constexpr int kElapsed = 5;
inline constexpr int kBacking = 6;
inline constexpr int kSweep = 9;
inline constexpr int kSweepFade = 10;
inline constexpr int kFlare = 11;
inline constexpr int kHoverEdge = 12;
inline constexpr int kSelectEdge = 14;
inline constexpr int kAirWarm = 20;
inline constexpr int kRimIntensity = 26;
inline constexpr int kDrift = 32;
inline constexpr int kWakeCount = 35;
inline constexpr int kWakes = 36;     // four wakes of six slots
inline constexpr int kWakesEnd = 59;  // last wake slot
inline constexpr int kParallax = 60;  // x, y
inline constexpr int kEndcap = 104;   // through 117
inline constexpr int kEstablishCount = 128;
inline constexpr int kEstablish = 129;  // four (index, birth) pairs
inline constexpr int kHeartbeatCount = 137;
inline constexpr int kHeartbeat = 138;  // eight (index, anchor) pairs
inline constexpr int kMouthCount = 154;
inline constexpr int kMouths = 155;     // sixteen (index, mask) pairs
inline constexpr int kLaggedPan = 187;  // x, y
inline constexpr int kSmear = 189;      // x, y, taps, warp
inline constexpr int kPlainAlpha = 232;
inline constexpr int kPlainOn = 236;
}  // namespace uslot

inline constexpr int kMaxEstablishing = 4;
inline constexpr int kMaxHeartbeatWires = 8;
inline constexpr int kMaxMouthMasks = 16;

using RGB = std::array<float, 3>;

// A card that just moved leaves a short-lived ripple in the background.
struct Wake {
    float cx = 0;
    float cy = 0;
    float birth = 0;  // scene seconds
    float halfW = 0;
    float halfH = 0;
    float life = 0;  // seconds
};

// The background follows the camera's pan a little late, which reads as depth.
class PanLag {
public:
    // Moves the lagging copy one frame towards `pan` (the step is at most
    // that of 0.05 s, so a long pause does not snap it) and writes slots 187
    // and 188. The first call seeds the copy with the pan.
    void step(UniformArray& u, float elapsed, Vec2f pan);

    Vec2f bgPan{};
    bool seeded = false;
    float lagPx = 0;  // distance of the copy from the pan, in points
    float lastElapsed = 0;
};

// Background drift, card wakes and parallax.
class Atmosphere {
public:
    static constexpr std::size_t kMaxWakes = 4;

    // Writes slots 32 to 61 and drops wakes that are over (and, past four,
    // the oldest).
    void fill(UniformArray& u, float elapsed, Vec2f pan, Vec2f viewport);

    float driftAmp = 0.16f;
    float parallaxFactor = 0.85f;
    float wakeAmp = 0.06f;
    std::vector<Wake> wakes;  // oldest first
    Vec2f parallaxBasePan{};
};

// Wires established in the last 1.25 s (older births are dropped from the
// map), at most four of those with an index: slot 128 and pairs from 129.
void writeEstablishing(UniformArray& u, std::map<std::string, float>& establishBirth,
                       const std::unordered_map<std::string, int>& edgeIndexById, float elapsed);
// Anchor wires for the heartbeat, at most eight: slot 137 and pairs from 138;
// the count is 0 while the heartbeat is off.
void writeHeartbeat(UniformArray& u, const std::vector<std::pair<int, float>>& brainEdges, bool heartbeatOn);
// Wires that share a port with an earlier one, at most sixteen: slot 154 and
// pairs from 155.
void writeMouthMasks(UniformArray& u, const std::vector<std::pair<int, float>>& mouthMasks);

// What the frame passes in for one frame's uniforms.
struct FrameArgs {
    Vec2f pan{};
    Vec2f viewport{};  // points
    float scale = 1;
    float elapsed = 0;  // scene seconds
    float backing = 1;
    float tempMode = 0;
    float tempIntensity = 0;
    RGB warmAir{};
    RGB coolAir{};
    bool rimsDrawn = false;
    Vec2f rimPanOffset{};
    RGB rimTint{};
};

// The camera blur's slots (189 to 192): the values when the blur runs this
// frame, else zeros.
void writeCameraBlur(UniformArray& u, bool blurRuns, Vec2f smear, int taps, float warp);

// A copy of the block with the end-cap shape in slots 104 to 117, bound only
// for the end-cap draw.
UniformArray endcapUniforms(const UniformArray& u, const EndcapParams& endcap, const ConnectorParams& wire);

}  // namespace tavik
