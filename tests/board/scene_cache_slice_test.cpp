// The wire cache builder's decisions, drawn into a recording target: when a
// build starts, how it is sliced, what cancels or postpones it, when the
// finished cache is near enough, and the freeze composite.
#include "core/board/scene/conn_cache_slice.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace tavik::test::scene_cache_slice {
namespace {

// Records every pass as text; the textures, pipeline and encoder can be
// taken away to test the builder's guards.
class RecordingTarget : public CacheSliceTarget {
public:
    std::optional<CacheTextureSize> texA = CacheTextureSize{800, 1000};
    std::optional<CacheTextureSize> texB = CacheTextureSize{800, 1000};
    bool pipeline = true;
    bool encoders = true;
    std::vector<std::string> labels;
    std::vector<std::string> passes;  // "<texture> <clear|load> <top> <height> <vertices>"
    std::vector<UniformArray> uniforms;
    std::optional<CachePixels> wires;
    std::optional<CachePixels> fx;

    std::optional<CacheTextureSize> cacheTexture(CacheTexture which) const override {
        return which == CacheTexture::a ? texA : texB;
    }
    bool hasCachePipeline() const override { return pipeline; }
    bool beginSlice(CacheTexture which, bool clear, const std::string& label) override {
        if (!encoders) return false;
        EXPECT_FALSE(open_);
        open_ = true;
        labels.push_back(label);
        pass_ = std::string(which == CacheTexture::a ? "A" : "B") + (clear ? " clear" : " load");
        return true;
    }
    void scissor(int x, int y, int width, int height) override {
        EXPECT_EQ(x, 0);
        EXPECT_EQ(width, 800);
        pass_ += " " + std::to_string(y) + " " + std::to_string(height);
    }
    void drawWires(const UniformArray& u, int vertexCount) override {
        uniforms.push_back(u);
        pass_ += " " + std::to_string(vertexCount);
    }
    void endSlice() override {
        EXPECT_TRUE(open_);
        open_ = false;
        passes.push_back(pass_);
    }
    std::optional<CachePixels> readCaptured(CapturedTexture which) override {
        return which == CapturedTexture::wires ? wires : fx;
    }

private:
    bool open_ = false;
    std::string pass_;
};

class SceneConnCacheTest : public ::testing::Test {
public:
    ConnCacheState st;
    RecordingTarget target;
    ConnectorParams params;
    UniformArray u{};
    bool plainWires = false;
    bool hasBuffer = true;
    int count = 1200;
    std::int64_t gen = 5;

    ConnCacheFrame rest(double panX = 10, double panY = 20) {
        return ConnCacheFrame{.panX = panX,
                              .panY = panY,
                              .scale = 1.5,
                              .viewportW = 1000,
                              .viewportH = 700,
                              .statics = true,
                              .hlNow = {0, 0, 0, 0},
                              .moving = false,
                              .speedPtPerFrame = 0,
                              .zoomMoving = false};
    }
    ConnCacheFrame moving(double panX, double panY, float speed = 5) {
        ConnCacheFrame f = rest(panX, panY);
        f.moving = true;
        f.speedPtPerFrame = speed;
        return f;
    }
    void frame(const ConnCacheFrame& f) {
        const ConnCacheScene scene{.plainWires = plainWires,
                                   .hasConnBuffer = hasBuffer,
                                   .connCount = count,
                                   .connContentGen = gen,
                                   .params = params,
                                   .u = u};
        buildConnCacheSlice(st, scene, f, target);
    }
    // Frames until a build completes (at most `limit`).
    void settle(const ConnCacheFrame& f, int limit = 20) {
        const int done = st.connBuildsDone;
        for (int i = 0; i < limit && st.connBuildsDone == done; ++i) frame(f);
        ASSERT_EQ(st.connBuildsDone, done + 1);
    }
};

TEST_F(SceneConnCacheTest, BuildsInSixSlicesFromTheThirdStableFrameAndSwaps) {
    u[64] = 3.5f;
    u[137] = 1;
    frame(rest());
    frame(rest());
    EXPECT_TRUE(target.passes.empty());  // the generation was seen twice: not yet stable
    frame(rest());
    ASSERT_EQ(target.passes.size(), 1u);
    EXPECT_TRUE(st.connSlicedThisFrame);
    ASSERT_TRUE(st.connCacheBuild);
    EXPECT_EQ(st.connCacheBuild->nextSlice, 1);
    for (int i = 0; i < 5; ++i) frame(rest());

    // A 1000-row texture: five slices of 167 rows, the last of 165; only the
    // first clears; all into B, the back of A.
    EXPECT_EQ(target.passes,
              (std::vector<std::string>{"B clear 0 167 1200", "B load 167 167 1200", "B load 334 167 1200",
                                        "B load 501 167 1200", "B load 668 167 1200", "B load 835 165 1200"}));
    EXPECT_EQ(target.labels, (std::vector<std::string>{"conn.cache.slice0", "conn.cache.slice1", "conn.cache.slice2",
                                                       "conn.cache.slice3", "conn.cache.slice4", "conn.cache.slice5"}));
    EXPECT_FALSE(st.connCacheFrontIsA);
    EXPECT_TRUE(st.connCacheValid);
    EXPECT_FALSE(st.connCacheBuild);
    EXPECT_EQ(st.connBuildsDone, 1);
    EXPECT_EQ(st.connCachePan, (std::array<float, 2>{10, 20}));
    EXPECT_EQ(st.connCacheScale, 1.5f);
    EXPECT_EQ(st.connCacheGen, 5);
    ASSERT_TRUE(st.connCacheParams);
    EXPECT_EQ(*st.connCacheParams, params);

    // The cache covers the viewport plus 384 points on every side, at the
    // build's scale, without the heartbeat; the rest of the block is copied.
    const UniformArray& cu = target.uniforms.front();
    EXPECT_EQ(cu[0], 394.0f);
    EXPECT_EQ(cu[1], 404.0f);
    EXPECT_EQ(cu[2], 1768.0f);
    EXPECT_EQ(cu[3], 1468.0f);
    EXPECT_EQ(cu[4], 1.5f);
    EXPECT_EQ(cu[137], 0.0f);
    EXPECT_EQ(cu[64], 3.5f);

    // Nothing changed: the finished cache stands.
    for (int i = 0; i < 10; ++i) frame(rest());
    EXPECT_EQ(target.passes.size(), 6u);

    // The next build draws into A, the new back.
    params.exposure = 2;
    settle(rest());
    EXPECT_EQ(target.passes[6].substr(0, 7), "A clear");
    EXPECT_TRUE(st.connCacheFrontIsA);
}

TEST_F(SceneConnCacheTest, AfterALiveFrameAllRemainingSlicesAreDrawnAtOnce) {
    for (int i = 0; i < 4; ++i) frame(rest());  // slices 0 and 1
    ASSERT_EQ(target.passes.size(), 2u);
    st.connLastFrameLive = true;
    frame(rest());
    EXPECT_EQ(target.passes.size(), 6u);
    EXPECT_EQ(target.labels.back(), "conn.cache.slice5");
    EXPECT_TRUE(st.connCacheValid);
}

TEST_F(SceneConnCacheTest, FastPanOrZoomNeverBuildsAndCancelsABuild) {
    for (int i = 0; i < 10; ++i) frame(moving(10 + 40 * i, 20, 40));
    EXPECT_TRUE(target.passes.empty());
    EXPECT_EQ(st.connRestStillFrames, 0);

    // 38 points a frame is slow enough; then a zoom cancels the build.
    for (int i = 0; i < 4; ++i) frame(moving(10, 20, 38));
    EXPECT_TRUE(st.connCacheBuild);
    ConnCacheFrame zoom = moving(10, 20, 0);
    zoom.zoomMoving = true;
    frame(zoom);
    EXPECT_FALSE(st.connCacheBuild);

    frame(moving(10, 20, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(st.connCacheBuild);
}

TEST_F(SceneConnCacheTest, ChangesCancelABuildInProgress) {
    struct Case {
        const char* what;
        void (*change)(SceneConnCacheTest&, ConnCacheFrame&);
        bool restartsAtOnce;  // a content change must first be seen stable again
    };
    const Case cases[] = {
        {"content", [](SceneConnCacheTest& t, ConnCacheFrame&) { ++t.gen; }, false},
        {"scale", [](SceneConnCacheTest&, ConnCacheFrame& f) { f.scale = 2; }, true},
        {"highlight", [](SceneConnCacheTest&, ConnCacheFrame& f) { f.hlNow[1] = 0.5f; }, true},
        {"tuning", [](SceneConnCacheTest& t, ConnCacheFrame&) { t.params.filW = 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st = {};
        target.passes.clear();
        target.labels.clear();
        for (int i = 0; i < 5; ++i) frame(rest());  // slices 0 to 2
        ASSERT_EQ(st.connCacheBuild->nextSlice, 3);
        ConnCacheFrame f = rest();
        c.change(*this, f);
        frame(f);
        if (c.restartsAtOnce) {
            EXPECT_EQ(target.labels.back(), "conn.cache.slice0");
            EXPECT_EQ(target.passes.back().substr(0, 7), "B clear");
        } else {
            EXPECT_FALSE(st.connCacheBuild);
            EXPECT_EQ(target.passes.size(), 3u);
        }
    }
}

TEST_F(SceneConnCacheTest, MissingPiecesCancelSilently) {
    struct Case {
        const char* what;
        void (*take)(SceneConnCacheTest&, ConnCacheFrame&);
    };
    const Case cases[] = {
        {"animating", [](SceneConnCacheTest&, ConnCacheFrame& f) { f.statics = false; }},
        {"plain wires", [](SceneConnCacheTest& t, ConnCacheFrame&) { t.plainWires = true; }},
        {"no pipeline", [](SceneConnCacheTest& t, ConnCacheFrame&) { t.target.pipeline = false; }},
        {"no buffer", [](SceneConnCacheTest& t, ConnCacheFrame&) { t.hasBuffer = false; }},
        {"no vertices", [](SceneConnCacheTest& t, ConnCacheFrame&) { t.count = 0; }},
        {"no back texture", [](SceneConnCacheTest& t, ConnCacheFrame&) { t.target.texB.reset(); }},
        {"empty texture",
         [](SceneConnCacheTest& t, ConnCacheFrame&) {
             t.target.texB = CacheTextureSize{800, 0};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        st = {};
        target = RecordingTarget{};
        plainWires = false;
        hasBuffer = true;
        count = 1200;
        for (int i = 0; i < 3; ++i) frame(rest());
        ASSERT_TRUE(st.connCacheBuild);
        ConnCacheFrame f = rest();
        c.take(*this, f);
        for (int i = 0; i < 8; ++i) frame(f);
        EXPECT_FALSE(st.connCacheBuild);
        EXPECT_EQ(target.passes.size(), 1u);
        EXPECT_FALSE(st.connCacheValid);
    }
}

TEST_F(SceneConnCacheTest, NoEncoderPostponesTheSlice) {
    for (int i = 0; i < 4; ++i) frame(rest());  // slices 0 and 1
    target.encoders = false;
    frame(rest());
    frame(rest());
    ASSERT_TRUE(st.connCacheBuild);
    EXPECT_EQ(st.connCacheBuild->nextSlice, 2);
    target.encoders = true;
    frame(rest());
    EXPECT_EQ(target.labels.back(), "conn.cache.slice2");
}

TEST_F(SceneConnCacheTest, ACacheNearThePanStaysWhileMovingButNotOnceSettled) {
    settle(rest(0, 0));
    const int passes = int(target.passes.size());

    // While moving, a cache 100 points off still serves; 140 does not.
    for (int i = 0; i < 5; ++i) frame(moving(100, -100));
    EXPECT_EQ(int(target.passes.size()), passes);
    frame(moving(140, 0));
    EXPECT_EQ(int(target.passes.size()), passes + 1);
    st.connCacheBuild.reset();

    // Just stopped (under six still frames) a cache 1 point off serves; after
    // six still frames only the exact pan does.
    frame(moving(1, 0));
    for (int i = 0; i < 5; ++i) frame(rest(1, 0));
    EXPECT_EQ(st.connRestStillFrames, 5);
    EXPECT_EQ(int(target.passes.size()), passes + 1);
    frame(rest(1, 0));
    EXPECT_EQ(st.connRestStillFrames, 6);
    EXPECT_EQ(int(target.passes.size()), passes + 2);
    EXPECT_EQ(st.connCacheBuild->pan, (std::array<float, 2>{1, 0}));
}

TEST_F(SceneConnCacheTest, APrebuildRequestBuildsForItsCameraAndEndsWithTheBuild) {
    st.connCachePrebuild = ConnCachePrebuild{.pan = {500, 600}, .scale = 0.5f};
    // The live camera races and zooms; the request stands in for it.
    ConnCacheFrame f = moving(0, 0, 80);
    f.zoomMoving = true;
    settle(f);
    EXPECT_EQ(st.connCachePan, (std::array<float, 2>{500, 600}));
    EXPECT_EQ(st.connCacheScale, 0.5f);
    EXPECT_FALSE(st.connCachePrebuild);
    EXPECT_EQ(target.uniforms.front()[0], 884.0f);
    EXPECT_EQ(target.uniforms.front()[4], 0.5f);
}

TEST_F(SceneConnCacheTest, HostileCameraValuesStayBounded) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 20; ++i) frame(rest(nan, inf));
    ConnCacheFrame f = rest();
    f.scale = nan;
    f.viewportW = -inf;
    for (int i = 0; i < 20; ++i) frame(f);
    target.texB = CacheTextureSize{800, 4};  // fewer rows than slices
    st = {};
    for (int i = 0; i < 20; ++i) frame(rest());
    EXPECT_FALSE(st.connCacheValid);
    EXPECT_LE(st.connGenStableFrames, 1000);
}

CachePixels pixels(int w, int h, std::array<std::uint8_t, 4> bgra) {
    CachePixels p{w, h, {}};
    for (int i = 0; i < w * h; ++i) p.bgra.insert(p.bgra.end(), bgra.begin(), bgra.end());
    return p;
}

TEST_F(SceneConnCacheTest, FreezeDrawsEffectsOverOpaqueWiresAndFallsBack) {
    EXPECT_FALSE(compositeFreeze(target));
    target.wires = CachePixels{2, 2, {1, 2, 3}};  // too short for its size
    EXPECT_FALSE(compositeFreeze(target));

    target.wires = pixels(2, 2, {10, 20, 200, 0});
    std::optional<CachePixels> alone = compositeFreeze(target);
    ASSERT_TRUE(alone);
    EXPECT_EQ(alone->bgra, pixels(2, 2, {10, 20, 200, 255}).bgra);

    target.fx = pixels(1, 1, {100, 0, 0, 128});  // premultiplied, sampled to fit
    std::optional<CachePixels> both = compositeFreeze(target);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->width, 2);
    EXPECT_EQ(both->bgra, pixels(2, 2, {105, 10, 100, 255}).bgra);
}

}  // namespace
}  // namespace tavik::test::scene_cache_slice
