// Board frames drawn by the GL renderer on a real context (llvmpipe under
// Xvfb) into a framebuffer the test owns, probed with glReadPixels: the
// ground, cards the right way up, wires that go with `wiresAlpha`, the plain
// wire mode, capture frames, and the wire caches against live frames.
#include "board/gl/gl_fixture.h"
#include "board/scene_fixture.h"

#include "core/board/connector_params.h"
#include "core/board/raster_cache.h"
#include "core/board/scene/scene_content.h"
#include "core/platform/preferences.h"
#include "support/qt/shots.h"
#include "ui/board/gl/gl_scene_renderer.h"

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace tavik {
namespace {

constexpr int kW = 640;
constexpr int kH = 400;

// A card face: the top half red, the bottom half blue, so a face drawn
// upside down shows.
CardBitmap twoToneFace(int w, int h) {
    CardBitmap face = *CardBitmap::allocate(w, h);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(face.data() + std::size_t(y) * face.bytesPerRow());
        for (int x = 0; x < w; ++x) row[x] = y < h / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    return face;
}

int maxChannelDiff(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// Largest difference of any channel of any pixel in a rectangle.
int maxDiff(const QImage& a, const QImage& b, QRect r = QRect(0, 0, kW, kH)) {
    int worst = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            worst = std::max(worst, maxChannelDiff(a.pixel(x, y), b.pixel(x, y)));
    }
    return worst;
}

// Pixels in a rectangle that differ from `base` by more than a little.
int changedPixels(const QImage& img, const QImage& base, QRect r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) n += maxChannelDiff(img.pixel(x, y), base.pixel(x, y)) > 24;
    }
    return n;
}

class GLSceneRendererTest : public test::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        start(nullptr);
    }
    void TearDown() override {
        content.reset();
        renderer.reset();
        if (fbo) gl().glDeleteFramebuffers(1, &fbo);
        if (tex) gl().glDeleteTextures(1, &tex);
        GLTest::TearDown();
    }

    // (Re)makes the renderer; `msaa` sets the sample count it is made with.
    void start(const char* msaa) {
        content.reset();
        renderer.reset();
        if (msaa) setenv("TAVIK_MSAA", msaa, 1);
        std::string error;
        renderer = GLSceneRenderer::create(&error);
        unsetenv("TAVIK_MSAA");
        ASSERT_TRUE(renderer) << error;
        renderer->setConnector(&connector);
        content = std::make_unique<SceneContent>(renderer->buffers(), connector);
        renderer->resize(kW, kH, 1);
        if (!fbo) {
            auto& f = gl();
            f.glGenTextures(1, &tex);
            f.glBindTexture(GL_TEXTURE_2D, tex);
            f.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            f.glGenFramebuffers(1, &fbo);
            f.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            f.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, 0);
            ASSERT_EQ(f.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        }
    }

    // Two cards with faces and, unless told otherwise, the wire between them.
    void twoCards(bool withWire = true) {
        std::vector<Edge> edges;
        if (withWire) edges.push_back(test::wire("w", "a", "b"));
        setBoard(test::board({test::card("a", 40, 60, 120, 80), test::card("b", 480, 60, 120, 80)}, edges));
    }

    void setBoard(const Canvas& canvas) {
        content->cardOrder.clear();
        content->cardGeom.clear();
        for (const Node& n : canvas.nodes) {
            content->cardOrder.push_back(n.id);
            content->cardGeom[n.id] = CardGeom{n.x, n.y, n.w, n.h, 1, 1};
            if (!faces.count(n.id)) {
                ASSERT_TRUE(renderer->setCardTexture(n.id, twoToneFace(int(n.w), int(n.h))));
                faces.insert(n.id);
            }
        }
        content->rebuild(canvas);
    }

    FrameArgs at(float panX = 0, float panY = 0, float scale = 1) {
        FrameArgs a;
        a.pan = {panX, panY};
        a.viewport = {float(kW), float(kH)};
        a.scale = scale;
        a.elapsed = elapsed;
        a.backing = 1;
        return a;
    }

    bool draw(const FrameArgs& a) { return renderer->render(*content, a, fbo); }
    QImage frame(const FrameArgs& a) {
        EXPECT_TRUE(draw(a));
        return readPixels(fbo, 0, 0, kW, kH);
    }
    // Draws resting frames until `done` holds (at most 30).
    bool settle(const FrameArgs& a, const std::function<bool()>& done) {
        for (int i = 0; i < 30; ++i) {
            if (!draw(a)) return false;
            if (done()) return true;
        }
        return false;
    }
    // A resting frame replayed from the connector cache; with `rebuilt`, from
    // a cache finished after this call began.
    QImage replayedFrame(const FrameArgs& a, bool rebuilt = false) {
        renderer->worldCacheOn = false;
        const int builds = renderer->connCache().connBuildsDone;
        if (rebuilt) EXPECT_TRUE(settle(a, [&] { return renderer->connCache().connBuildsDone > builds; }));
        const int before = renderer->counters().replayFrames;
        EXPECT_TRUE(settle(a, [&] { return renderer->counters().replayFrames > before; }));
        return readPixels(fbo, 0, 0, kW, kH);
    }
    // The cached wires are drawn with one sample. Where the live target has
    // one too the pictures are the same within 1/255; a driver that gives a
    // one-sample request more samples antialiases the live edges, so only
    // those edge pixels (far fewer than one stale wire makes) may differ.
    void expectSamePicture(const QImage& cached, const QImage& live) {
        auto& f = gl();
        f.glBindFramebuffer(GL_FRAMEBUFFER, renderer->device().wiresMSAA().framebuffer);
        GLint samples = 0;
        f.glGetIntegerv(GL_SAMPLES, &samples);
        f.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (samples <= 1) {
            EXPECT_LE(maxDiff(cached, live), 1);
            return;
        }
        int differing = 0;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) differing += maxChannelDiff(cached.pixel(x, y), live.pixel(x, y)) > 1;
        }
        EXPECT_LE(differing, 200) << "the live target has " << samples << " samples; cache "
                                  << renderer->counters().tileFrames << " " << renderer->counters().replayFrames
                                  << " bloom " << renderer->counters().bloomFrames;
    }
    QImage liveFrame(const FrameArgs& a) {
        const bool tiles = renderer->worldCacheOn, replay = renderer->connRestReplay;
        renderer->worldCacheOn = false;
        renderer->connRestReplay = false;
        const int lives = renderer->counters().connLives;
        QImage img = frame(a);
        EXPECT_EQ(renderer->counters().connLives, lives + 1);
        renderer->worldCacheOn = tiles;
        renderer->connRestReplay = replay;
        return img;
    }

    Preferences defaults{"tavik.gl.renderer.test"};
    ConnectorStore connector{defaults};
    std::unique_ptr<GLSceneRenderer> renderer;
    std::unique_ptr<SceneContent> content;
    std::set<std::string> faces;
    float elapsed = 10;
    GLuint fbo = 0;
    GLuint tex = 0;
    const QRect wireBand{200, 40, 240, 120};  // between the cards
};

TEST_F(GLSceneRendererTest, NothingIsDrawnBeforeTheFirstSize) {
    std::string error;
    auto unsized = GLSceneRenderer::create(&error);
    ASSERT_TRUE(unsized) << error;
    EXPECT_FALSE(unsized->render(*content, at(), fbo));
}

TEST_F(GLSceneRendererTest, TheGroundCardsAndWiresLieWhereTheBoardSays) {
    twoCards();
    renderer->skipMask = 8;  // no dots: the bare ground
    const QImage bare = frame(at());
    for (const QPoint p : {QPoint(2, 2), QPoint(kW - 3, kH - 3), QPoint(300, 380)}) {
        EXPECT_LE(maxChannelDiff(bare.pixel(p), qRgb(4, 4, 6)), 1) << p.x() << "," << p.y();
    }
    renderer->skipMask = 0;

    // Card a at (40, 60) 120 × 80: red on top, blue below, in board points
    // that are pixels here; panned by (30, −20) it moves with the camera.
    for (const auto& [pan, dx, dy] : {std::tuple{QPointF(0, 0), 0, 0}, std::tuple{QPointF(30, -20), 30, -20}}) {
        const QImage img = frame(at(float(pan.x()), float(pan.y())));
        EXPECT_EQ(QColor(img.pixel(100 + dx, 75 + dy)), QColor(255, 0, 0));
        EXPECT_EQ(QColor(img.pixel(100 + dx, 125 + dy)), QColor(0, 0, 255));
        EXPECT_NE(QColor(img.pixel(100 + dx, 55 + dy)), QColor(255, 0, 0));  // above the card
    }

    // The wire lights the band between the cards; at wiresAlpha 0 the frame
    // is that of the board without the wire: dots and cards stay.
    const QImage lit = frame(at());
    twoCards(false);
    const QImage without = frame(at());
    EXPECT_GT(changedPixels(lit, without, wireBand), 50);
    twoCards(true);
    content->wiresAlpha = 0;
    const QImage hidden = frame(at());
    EXPECT_LE(maxDiff(hidden, without), 1);
    EXPECT_EQ(QColor(hidden.pixel(100, 75)), QColor(255, 0, 0));
}

TEST_F(GLSceneRendererTest, PlainWiresUseNoBloomCacheReplayOrOverglow) {
    // Bloom and overglow are look values: applying them moves no generation.
    connector.apply({{"bloomOn", 1}, {"bloomGain", 2}, {"overGain", 1}});
    twoCards();
    const QImage without = [&] {
        content->plainWires = true;
        twoCards(false);
        return frame(at());
    }();
    twoCards(true);
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(draw(at()));
    const SceneCounters& c = renderer->counters();
    EXPECT_EQ(c.bloomFrames, 0);
    EXPECT_EQ(c.overglowFrames, 0);
    EXPECT_EQ(c.tileFrames + c.replayFrames + c.connLives, 0);
    EXPECT_EQ(renderer->connCache().connBuildsDone, 0);
    EXPECT_TRUE(renderer->tileCache().tiles().empty());
    EXPECT_GE(c.plainFrames, 12);
    EXPECT_GT(changedPixels(readPixels(fbo, 0, 0, kW, kH), without, wireBand), 20);

    // The same board with ribbons blooms and glows over the cards.
    content->plainWires = false;
    content->rebuild(test::board({test::card("a", 40, 60, 120, 80), test::card("b", 480, 60, 120, 80)},
                                 {test::wire("w", "a", "b")}));
    ASSERT_TRUE(draw(at()));
    EXPECT_EQ(c.bloomFrames, 1);
    EXPECT_EQ(c.overglowFrames, 1);
}

TEST_F(GLSceneRendererTest, ACaptureFramePresentsNothingAndItsImageIsTakenOnceUpright) {
    twoCards();
    const QImage shown = frame(at());
    const int presented = renderer->counters().presentCount;

    // Paint the host's framebuffer a marker colour: the capture leaves it.
    auto& f = gl();
    f.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    f.glClearColor(0, 1, 0, 1);
    f.glClear(GL_COLOR_BUFFER_BIT);
    renderer->requestCapture(false);
    ASSERT_TRUE(draw(at(0, 0, 1)));
    EXPECT_EQ(renderer->counters().presentCount, presented);
    EXPECT_EQ(QColor(readPixels(fbo, 0, 0, kW, kH).pixel(320, 200)), QColor(0, 255, 0));

    const std::optional<QImage> world = renderer->takeCapturedWorld();
    ASSERT_TRUE(world);
    ASSERT_EQ(world->size(), QSize(kW, kH));
    EXPECT_EQ(QColor(world->pixel(100, 75)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(world->pixel(100, 125)), QColor(0, 0, 255));
    EXPECT_LE(maxDiff(*world, shown), 2);
    EXPECT_FALSE(renderer->takeCapturedWorld());
}

TEST_F(GLSceneRendererTest, AtRestTheWiresComeFromTilesOrTheReplayAndMatchALiveFrame) {
    start("1");  // one sample: the cached and the live wires are the same pixels
    twoCards();
    const QImage live = liveFrame(at());

    // Tiles serve a resting frame, and the next live frame asks for 8.
    ASSERT_TRUE(settle(at(), [&] { return renderer->counters().tileFrames > 0; }));
    const QImage tiled = readPixels(fbo, 0, 0, kW, kH);
    expectSamePicture(tiled, live);
    ASSERT_TRUE(draw(at()));
    EXPECT_EQ(renderer->lastTileBudget(), kWireTileBudget);
    content->fx.establishBirth["w"] = elapsed;  // an establishing wire is drawn live
    const int lives = renderer->counters().connLives;
    ASSERT_TRUE(draw(at()));
    EXPECT_EQ(renderer->counters().connLives, lives + 1);
    elapsed += 2;
    ASSERT_TRUE(draw(at()));
    EXPECT_EQ(renderer->lastTileBudget(), kWireTileBudgetAfterLive);
    ASSERT_TRUE(draw(at()));
    EXPECT_EQ(renderer->lastTileBudget(), kWireTileBudget);

    // The six-slice connector cache, replayed, gives the live picture.
    const QImage replayed = replayedFrame(at());
    EXPECT_GE(renderer->connCache().connBuildsDone, 1);
    expectSamePicture(replayed, liveFrame(at()));  // at this frame's time: the dots drift
}

TEST_F(GLSceneRendererTest, ARemovedWireLeavesNoGhostInTheRebuiltCache) {
    start("1");
    setBoard(test::board(
        {test::card("a", 40, 60, 120, 80), test::card("b", 480, 60, 120, 80), test::card("c", 480, 280, 120, 80)},
        {test::wire("w", "a", "b"), test::wire("v", "a", "c")}));
    // Two builds, so the next one draws into a texture that holds "v".
    replayedFrame(at(), true);
    replayedFrame(at(10, 0), true);
    ASSERT_GE(renderer->connCache().connBuildsDone, 2);

    setBoard(test::board(
        {test::card("a", 40, 60, 120, 80), test::card("b", 480, 60, 120, 80), test::card("c", 480, 280, 120, 80)},
        {test::wire("w", "a", "b")}));
    const QImage replayed = replayedFrame(at(10, 0), true);
    expectSamePicture(replayed, liveFrame(at(10, 0)));
}

TEST_F(GLSceneRendererTest, AGeneratedBoardFrameIsSavedAsAPicture) {
    std::vector<Node> nodes;
    std::vector<Edge> edges;
    for (int i = 0; i < 12; ++i)
        nodes.push_back(test::card("n" + std::to_string(i), 30 + (i % 4) * 150, 30 + (i / 4) * 120, 110, 70, "step"));
    for (int i = 0; i + 1 < int(nodes.size()); ++i)
        edges.push_back(test::wire("e" + std::to_string(i), nodes[i].id, nodes[i + 1].id));
    setBoard(test::board(nodes, edges));
    const QImage img = frame(at());
    EXPECT_TRUE(test::saveCardShot(img, "gl_scene_board"));
}

}  // namespace
}  // namespace tavik
