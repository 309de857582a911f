#pragma once
// One board frame on GL: optional wire bloom, the wires pass (ground,
// ambient air, dots, ghost, wires from the cheapest source that can serve,
// the heartbeat, cards, overglow, end caps), the ripple, the effects pass
// (silhouettes, rims, analysis edges, flares, the connect preview) and the
// camera blur, into the framebuffer the host gives. The effects are resolved
// into a texture and laid premultiplied over the wires.
//
// The wires come from, in order of cost: served tiles of the wire tile cache,
// the replayed connector cache, and only then the live ribbons. After a live
// frame the caches catch up faster (more tiles and every remaining cache
// slice in the next frame).
//
// Bound to the GL context current at creation; main thread only.
#include "core/board/scene/conn_cache_slice.h"
#include "core/board/scene/scene_content.h"
#include "core/board/scene/scene_renderer.h"
#include "core/board/scene/wire_tiles.h"
#include "ui/board/gl/gl_cache_target.h"
#include "ui/board/gl/scene_device.h"

#include <QImage>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavik {

// Counts the tests and the view's diagnostics read.
struct SceneCounters {
    int connReplays = 0;  // frames whose wires came from tiles or the replay
    int connLives = 0;    // frames that drew every wire live
    int darkEncodes = 0;  // frames with cards on the board drawn fully transparent
    int wiresWithoutCards = 0;
    int presentCount = 0;  // frames drawn into the host's framebuffer
    int bloomFrames = 0;
    int overglowFrames = 0;
    int plainFrames = 0;
    int tileFrames = 0;
    int replayFrames = 0;
};

// Milliseconds of the last frame: waiting for the targets (always 0 here:
// the host owns its framebuffer), encoding, and waiting for the GPU to take
// the commands (0 for a capture frame).
struct SceneTimings {
    double lastDrawableWaitMs = 0;
    double lastEncodeMs = 0;
    double lastScheduleWaitMs = 0;
};

class GLSceneRenderer final : public SceneRenderer {
public:
    // A renderer on the current GL context; none when the device cannot be
    // made (no 3.3 context, a required program fails).
    static std::unique_ptr<GLSceneRenderer> create(std::string* error = nullptr);
    explicit GLSceneRenderer(std::unique_ptr<SceneDevice> device);
    ~GLSceneRenderer() override;

    bool ready() const override { return device_ != nullptr; }
    void resize(double widthPoints, double heightPoints, double backing) override;
    bool render(SceneContent& content, const FrameArgs& args, unsigned framebuffer) override;
    GpuBuffers& buffers() override { return *device_; }
    bool setCardTexture(const std::string& id, const CardBitmap& face) override;
    void removeCardTexture(const std::string& id) override;
    void requestCapture(bool excludeBrain) override;
    std::optional<CachePixels> takeCaptured(CapturedTexture which) override;

    // The last captured frame, the effects over the opaque wires, upright;
    // returned once, then none until the next capture.
    std::optional<QImage> takeCapturedWorld();

    // A picture for the content's ring, handle and ghost maps; the frame
    // draws only pictures this renderer made.
    SceneTexture makeSceneTexture(const CardBitmap& face);

    SceneDevice& device() { return *device_; }
    // The wire look the frame reads (bloom, overglow, the caches' key); the
    // defaults until the view gives its store.
    void setConnector(const ConnectorStore* connector) { connector_ = connector; }

    // Inputs the view sets each frame.
    Vec2f cameraSmear{};
    float warpBlur = 0;
    int blurTaps = 9;
    // Diagnostic mask of passes to skip: 1 card sweeps, 2 wires (overglow,
    // end caps), 4 the effects pass, 8 ambient and dots. While any bit is
    // set the wire caches are neither built nor served.
    int skipMask = 0;
    bool connRestReplay = true;
    bool worldCacheOn = true;
    bool connCacheMinify = false;

    const SceneCounters& counters() const { return counters_; }
    const SceneTimings& timings() const { return timings_; }
    const ConnCacheState& connCache() const { return cache_; }
    const WireTileCache& tileCache() const { return tiles_; }
    // The tile budget the last frame asked with (0 when it did not ask).
    int lastTileBudget() const { return lastTileBudget_; }
    // GPU milliseconds per pass of the latest frame whose timer queries have
    // come back (empty until then).
    const std::map<std::string, double>& gpuPassMs() const { return gpuPassMs_; }
    // Waits for the outstanding timer queries and reads them.
    void collectGpuTimes(bool wait);

private:
    class TileSink;
    // A textured quad: six vertices of x, y, u, v, opacity.
    struct Quad {
        GLuint texture = 0;
        std::array<float, 30> vertices{};
    };

    const GLTexture* sceneTexture(const SceneTexture& t) const;
    void beginTimed(const char* pass);
    void endTimed();
    void bindTexture(GLuint texture);
    void drawFullScreen();
    void drawQuad(const Quad& q);
    void useUniforms(const UniformArray& u);

    std::unique_ptr<SceneDevice> device_;
    const ConnectorStore* connector_ = nullptr;
    GLCacheTarget cacheTarget_;
    std::unique_ptr<TileSink> tileSink_;
    ConnCacheState cache_;
    WireTileCache tiles_;
    SceneCounters counters_;
    SceneTimings timings_;
    int lastTileBudget_ = 0;

    std::unordered_map<std::string, std::shared_ptr<GLTexture>> cardTex_;
    std::unordered_set<const void*> madeTextures_;

    bool captureRequested_ = false;
    bool captureExcludesBrain_ = false;
    std::array<TextureTarget, 2> captured_{};
    bool hasCapture_ = false;
    std::array<bool, 2> taken_{};  // which captured texture was read back

    bool presented_ = false;
    double lastPresentPanX_ = 0;
    double lastPresentPanY_ = 0;
    double lastPresentScale_ = 0;

    struct TimerQuery {
        GLuint id = 0;
        std::string pass;
    };
    std::vector<TimerQuery> pendingQueries_;
    std::vector<GLuint> freeQueries_;
    std::map<std::string, double> gpuPassMs_;
    bool timing_ = false;
};

}  // namespace tavik
