#pragma once
// The two ways a frame can show its wires without drawing every ribbon:
//
// - the wire tile cache: 512 × 512-pixel tiles of the wires of one board cell
//   at one zoom bucket (half-octave steps of the camera scale), filled a few
//   per frame and kept across camera moves, so a pan or a zoom shows tiles
//   (from a neighbouring bucket while the current one fills);
// - the replay of the connector cache (the picture `buildConnCacheSlice`
//   keeps of the wires around the viewport): whether it can stand in for the
//   current camera, and where it lies.
//
// Every decision lives here; the renderer behind `WireTileSink` only draws a
// tile. Main thread only, like the scene.
#include "core/board/connector_params.h"
#include "core/board/scene/builders.h"
#include "core/board/scene/conn_cache_slice.h"
#include "core/board/scene/uniform_array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

namespace tavik {

// One tile: zoom bucket `b` and cell (x, y) of that bucket's grid.
struct WCKey {
    int b = 0;
    int x = 0;
    int y = 0;
    bool operator==(const WCKey&) const = default;
};

struct WCKeyHash {
    std::size_t operator()(const WCKey& k) const noexcept {
        std::size_t h = std::hash<int>{}(k.b);
        h = h * 1000003u ^ std::hash<int>{}(k.x);
        h = h * 1000003u ^ std::hash<int>{}(k.y);
        return h;
    }
};

inline constexpr int kWireTilePixels = 512;
// A viewport that needs more cells than this at a bucket gets no tiles there.
inline constexpr int kMaxWireTileCells = 80;
// Past this many tiles only the buckets around the camera's are kept.
inline constexpr std::size_t kWireTileTrimAbove = 120;
// Tiles a frame may render right after a live frame, and otherwise.
inline constexpr int kWireTileBudgetAfterLive = 8;
inline constexpr int kWireTileBudget = 2;

// The bucket of a camera scale: ceil(2 · log2(s)), so the bucket's zoom is
// never below the camera's; scales of 0.02 or less share the lowest bucket.
int wireTileBucket(double scale);
// The zoom a bucket stands for: 2^(b/2).
double wireTileZoom(int b);
// Board points covered by one tile side at bucket `b` (a backing below 0.5
// counts as 0.5).
double wireTileSide(int b, double backing);

// A tile's handle as its renderer knows it (a texture name).
using WireTileId = std::uint32_t;

// The tile cache's drawing side.
class WireTileSink {
public:
    virtual ~WireTileSink() = default;
    // Renders every wire into a new transparent tile of 512 × 512 pixels with
    // the uniform block `u` (placed for the tile's cell). None when there is
    // no wire buffer or pipeline, or the tile cannot be made.
    virtual std::optional<WireTileId> renderTile(const WCKey& key, const UniformArray& u) = 0;
    // The cache no longer holds `tile`.
    virtual void releaseTile(WireTileId tile) = 0;
};

// What the tile cache reads of the scene.
struct WireTileScene {
    bool worldCacheOn = true;
    bool plainWires = false;
    bool hasConnBuffer = false;
    int connCount = 0;
    std::int64_t connContentGen = 0;
    const ConnectorParams& params;
    const UniformArray& u;
    // Bounds of all wires (board points), when known: cells wholly outside
    // them are never made.
    bool connWorldValid = false;
    Vec2f connWorldMin{};
    Vec2f connWorldMax{};
};

// One frame's camera for the caches.
struct WireTileFrame {
    double panX = 0;
    double panY = 0;
    double scale = 1;
    double viewportW = 0;  // points
    double viewportH = 0;  // points
    double backing = 1;
    bool statics = false;  // the frame allows cached wires
    std::array<float, 4> hlNow{};
};

struct ServedTile {
    WCKey key;
    WireTileId tile = 0;
};

class WireTileCache {
public:
    // The cells of bucket `b` that cover the viewport, rows top to bottom and
    // columns left to right, leaving out cells wholly outside the wire
    // bounds; none when the grid is empty or needs more than 80 cells.
    std::optional<std::vector<WCKey>> cells(int b, const WireTileScene& scene, const WireTileFrame& frame) const;

    // Renders at most `budget` missing tiles of the camera's bucket, then
    // serves the first complete set of buckets b, b + 1, b − 1 (in cell
    // order), or none when the frame must draw its wires another way.
    std::optional<std::vector<ServedTile>> update(const WireTileScene& scene, const WireTileFrame& frame, int budget,
                                                  WireTileSink& sink);

    // Drops every tile (another board, or the renderer goes).
    void clear(WireTileSink& sink);

    const std::unordered_map<WCKey, WireTileId, WCKeyHash>& tiles() const { return tiles_; }
    double backing() const { return backing_; }

    // Served sets, refusals, tiles rendered, sets served from a neighbouring
    // bucket, and the bucket of the last served set.
    int hits = 0;
    int misses = 0;
    int renders = 0;
    int stale = 0;
    int servedB = 0;

private:
    std::unordered_map<WCKey, WireTileId, WCKeyHash> tiles_;
    std::int64_t gen_ = -1;
    std::optional<ConnectorParams> params_;
    std::array<float, 4> hl_{};
    double backing_ = 0;
};

// The uniform copy one tile is drawn with: the pan puts the cell's corner at
// the tile's origin, the viewport is the tile, the scale the bucket's zoom;
// the heartbeat stays out (it is drawn live over cached wires).
UniformArray wireTileUniforms(const UniformArray& u, const WCKey& key, double backing);

// What the replay decision reads besides the cache builder's state.
struct ConnReplayScene {
    std::int64_t connContentGen = 0;
    const ConnectorParams& params;
    bool frontTextureExists = false;
    bool replayPipelineExists = false;
    bool connCacheMinify = false;
    bool connRestReplay = true;
};

// backing, x and y offset of the viewport inside the cache (points), the
// cache's width and height (points) and the scale ratio cache ÷ camera.
using ConnReplayValues = std::array<float, 6>;

// Whether the connector cache can be shown for this camera, and where;
// `moving` is whether the camera differs from the last presented frame.
std::optional<ConnReplayValues> connCacheReplayParams(const ConnCacheState& st, const ConnReplayScene& scene,
                                                      const WireTileFrame& frame, bool moving);

}  // namespace tavik
