// The wire tile cache's decisions against a recording tile renderer: buckets
// and tile sizes, the cells a viewport needs, the per-frame budget, serving a
// neighbouring bucket while the camera's fills, invalidation, trimming, and
// when the connector cache may be replayed.
#include "core/board/scene/wire_tiles.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace tavik::test::scene_wire_tiles {
namespace {

class RecordingSink : public WireTileSink {
public:
    std::vector<WCKey> rendered;
    std::vector<UniformArray> uniforms;
    std::set<WireTileId> live;
    int failNext = 0;  // renders to refuse before succeeding again

    std::optional<WireTileId> renderTile(const WCKey& key, const UniformArray& u) override {
        if (failNext > 0) {
            --failNext;
            return std::nullopt;
        }
        rendered.push_back(key);
        uniforms.push_back(u);
        live.insert(++next_);
        return next_;
    }
    void releaseTile(WireTileId tile) override { EXPECT_EQ(live.erase(tile), 1u) << "released twice"; }

private:
    WireTileId next_ = 0;
};

struct Board {
    ConnectorParams params;
    UniformArray u{};
    WireTileScene scene{.hasConnBuffer = true, .connCount = 600, .connContentGen = 3, .params = params, .u = u};
    WireTileFrame frame{
        .panX = 0, .panY = 0, .scale = 1, .viewportW = 300, .viewportH = 300, .backing = 2, .statics = true};
};

std::vector<WCKey> keysOf(const std::vector<ServedTile>& set) {
    std::vector<WCKey> out;
    for (const ServedTile& t : set) out.push_back(t.key);
    return out;
}

TEST(WireTileGeometry, BucketsAreHalfOctavesRoundedUpAndTilesShrinkWithZoomAndBacking) {
    const struct {
        double scale;
        int bucket;
    } buckets[] = {{1.0, 0}, {1.2, 1}, {0.5, -2}, {2.0, 2}, {0.02, -11}, {0.001, -11}, {0, -11}, {-3, -11}};
    for (const auto& c : buckets) EXPECT_EQ(wireTileBucket(c.scale), c.bucket) << c.scale;

    EXPECT_DOUBLE_EQ(wireTileSide(0, 2), 256);
    EXPECT_DOUBLE_EQ(wireTileSide(0, 0.25), 1024);  // backing counts as 0.5
    EXPECT_DOUBLE_EQ(wireTileSide(2, 1), 256);
    EXPECT_NEAR(wireTileSide(1, 1), 512 / 1.41421356, 1e-6);
}

TEST(WireTileGeometry, CellsCoverTheViewportInRowOrderAndSkipCellsOutsideTheWires) {
    Board board;
    WireTileCache cache;
    RecordingSink sink;
    cache.update(board.scene, board.frame, 0, sink);  // takes the backing

    // Backing 2 at bucket 0: 256-point cells; the 300-point viewport panned
    // by (−100, 50) sees board x 100…400 and y −50…250.
    board.frame.panX = -100;
    board.frame.panY = 50;
    const auto all = cache.cells(0, board.scene, board.frame);
    ASSERT_TRUE(all);
    EXPECT_EQ(*all, (std::vector<WCKey>{{0, 0, -1}, {0, 1, -1}, {0, 0, 0}, {0, 1, 0}}));

    // Wires only at x 300…512, y 10…20: the left column and the top row go;
    // an edge that touches the bounds counts as inside.
    board.scene.connWorldValid = true;
    board.scene.connWorldMin = {300, 10};
    board.scene.connWorldMax = {512, 20};
    EXPECT_EQ(*cache.cells(0, board.scene, board.frame), (std::vector<WCKey>{{0, 1, 0}}));
    board.scene.connWorldMax = {256, 20};
    board.scene.connWorldMin = {256, 10};
    EXPECT_EQ(*cache.cells(0, board.scene, board.frame), (std::vector<WCKey>{{0, 0, 0}, {0, 1, 0}}));
}

TEST(WireTileCache, AViewportNeedingNineByNineCellsGetsNoTiles) {
    Board board;
    board.frame.backing = 1;
    board.frame.viewportW = board.frame.viewportH = 9 * 512 - 1;  // cells 0…8 both ways
    WireTileCache cache;
    RecordingSink sink;
    EXPECT_FALSE(cache.update(board.scene, board.frame, 100, sink));
    EXPECT_FALSE(cache.cells(0, board.scene, board.frame));
    EXPECT_TRUE(sink.rendered.empty());
    EXPECT_EQ(cache.misses, 1);

    board.frame.viewportW = board.frame.viewportH = 8 * 512 - 1;  // 64 cells: fine
    EXPECT_EQ(cache.cells(0, board.scene, board.frame)->size(), 64u);
}

TEST(WireTileCache, ABudgetLimitsRendersPerCallWhileANeighbouringBucketServes) {
    Board board;
    WireTileCache cache;
    RecordingSink sink;

    // Zoomed in a little: bucket 1 fills completely at once.
    board.frame.scale = 1.2;
    const auto first = cache.update(board.scene, board.frame, kWireTileBudgetAfterLive, sink);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 4u);
    EXPECT_EQ(cache.servedB, 1);

    // Back to scale 1 (bucket 0, four cells missing) with budget 2: two are
    // rendered per call; bucket 1 serves meanwhile, counted as stale.
    board.frame.scale = 1.0;
    const auto second = cache.update(board.scene, board.frame, kWireTileBudget, sink);
    ASSERT_TRUE(second);
    EXPECT_EQ(cache.servedB, 1);
    EXPECT_EQ(cache.stale, 1);
    EXPECT_EQ(sink.rendered.size(), 6u);

    // A failed render does not use up the budget: the next cells go instead.
    sink.failNext = 1;
    const auto third = cache.update(board.scene, board.frame, kWireTileBudget, sink);
    ASSERT_TRUE(third);
    EXPECT_EQ(sink.rendered.size(), 7u);  // one failed, one left to render
    EXPECT_EQ(cache.servedB, 1);

    const auto fourth = cache.update(board.scene, board.frame, kWireTileBudget, sink);
    ASSERT_TRUE(fourth);
    EXPECT_EQ(cache.servedB, 0);
    EXPECT_EQ(keysOf(*fourth), (std::vector<WCKey>{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 1, 1}}));
    EXPECT_EQ(cache.renders, 8);
    EXPECT_EQ(cache.hits, 4);
    EXPECT_EQ(cache.stale, 2);
    EXPECT_EQ(cache.misses, 0);

    // Zooming out further serves the bucket above (0) while −1 fills.
    board.frame.scale = 0.75;  // bucket −1
    const auto out = cache.update(board.scene, board.frame, 0, sink);
    ASSERT_TRUE(out);
    EXPECT_EQ(cache.servedB, 0);

    // Nothing complete anywhere: a miss, and the frame draws live.
    board.frame.scale = 0.2;  // bucket −4
    EXPECT_FALSE(cache.update(board.scene, board.frame, 0, sink));
    EXPECT_EQ(cache.misses, 1);
}

TEST(WireTileCache, AChangeOfContentParametersHighlightOrBackingDropsEveryTile) {
    const std::vector<std::pair<std::string, std::function<void(Board&)>>> changes = {
        {"content", [](Board& b) { b.scene.connContentGen = 4; }},
        {"parameter", [](Board& b) { b.params.bloomGain += 0.25f; }},
        {"highlight",
         [](Board& b) {
             b.frame.hlNow = {2, 0.5f, -1, 0};
         }},
        {"backing", [](Board& b) { b.frame.backing = 1; }},
    };
    for (const auto& [name, change] : changes) {
        Board board;
        WireTileCache cache;
        RecordingSink sink;
        ASSERT_TRUE(cache.update(board.scene, board.frame, 8, sink)) << name;
        ASSERT_EQ(sink.live.size(), 4u);

        change(board);
        cache.update(board.scene, board.frame, 8, sink);
        EXPECT_EQ(sink.rendered.size(), board.frame.backing == 1 ? 5u : 8u) << name;  // all made anew
        EXPECT_EQ(sink.live.size(), cache.tiles().size()) << name << ": the old tiles were released";
    }

    // Nothing changed: nothing is rendered again.
    Board board;
    WireTileCache cache;
    RecordingSink sink;
    cache.update(board.scene, board.frame, 8, sink);
    cache.update(board.scene, board.frame, 8, sink);
    EXPECT_EQ(sink.rendered.size(), 4u);
}

TEST(WireTileCache, RefusesWithoutCountingWhenTheFrameCannotUseCachedWires) {
    const std::vector<std::pair<std::string, std::function<void(Board&)>>> refusals = {
        {"off", [](Board& b) { b.scene.worldCacheOn = false; }},
        {"plain", [](Board& b) { b.scene.plainWires = true; }},
        {"animating", [](Board& b) { b.frame.statics = false; }},
        {"no buffer", [](Board& b) { b.scene.hasConnBuffer = false; }},
        {"no wires", [](Board& b) { b.scene.connCount = 0; }},
    };
    for (const auto& [name, refuse] : refusals) {
        Board board;
        refuse(board);
        WireTileCache cache;
        RecordingSink sink;
        EXPECT_FALSE(cache.update(board.scene, board.frame, 8, sink)) << name;
        EXPECT_EQ(cache.misses + cache.hits, 0) << name;
        EXPECT_TRUE(sink.rendered.empty()) << name;
    }
}

TEST(WireTileCache, ABoardWithNoWiresOnScreenServesAnEmptySet) {
    Board board;
    board.scene.connWorldValid = true;
    board.scene.connWorldMin = {5000, 5000};
    board.scene.connWorldMax = {6000, 6000};
    WireTileCache cache;
    RecordingSink sink;
    const auto set = cache.update(board.scene, board.frame, 8, sink);
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->empty());
    EXPECT_EQ(cache.hits, 1);
    EXPECT_TRUE(sink.rendered.empty());
}

TEST(WireTileCache, PastAHundredAndTwentyTilesOnlyTheBucketsAroundTheCameraStay) {
    Board board;
    board.frame.backing = 1;
    board.frame.viewportW = 3500;
    board.frame.viewportH = 2500;  // 7 × 5 cells in every bucket
    WireTileCache cache;
    RecordingSink sink;
    for (const double scale : {1.0, 2.0, 4.0}) {
        board.frame.scale = scale;
        ASSERT_TRUE(cache.update(board.scene, board.frame, 100, sink));
    }
    ASSERT_LE(cache.tiles().size(), kWireTileTrimAbove);
    board.frame.scale = 8.0;  // bucket 6
    ASSERT_TRUE(cache.update(board.scene, board.frame, 100, sink));
    for (const auto& [key, tile] : cache.tiles()) EXPECT_EQ(key.b, 6);
    EXPECT_EQ(sink.live.size(), cache.tiles().size());
}

TEST(WireTileCache, ATileIsDrawnWithTheCellCornerAtItsOriginAndNoHeartbeat) {
    UniformArray u{};
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = float(i) + 0.5f;
    const UniformArray t = wireTileUniforms(u, WCKey{2, 3, -1}, 2);  // zoom 2, 128-point cells
    EXPECT_FLOAT_EQ(t[0], -768);
    EXPECT_FLOAT_EQ(t[1], 256);
    EXPECT_FLOAT_EQ(t[2], 256);
    EXPECT_FLOAT_EQ(t[3], 256);
    EXPECT_FLOAT_EQ(t[4], 2);
    EXPECT_FLOAT_EQ(t[5], u[5]);
    EXPECT_FLOAT_EQ(t[6], 2);
    EXPECT_FLOAT_EQ(t[137], 0);
    EXPECT_FLOAT_EQ(t[138], u[138]);
}

struct ReplayCase {
    ConnectorParams params;
    ConnCacheState st;
    ConnReplayScene scene{
        .connContentGen = 7, .params = params, .frontTextureExists = true, .replayPipelineExists = true};
    WireTileFrame frame{.panX = 40,
                        .panY = -20,
                        .scale = 1.5,
                        .viewportW = 800,
                        .viewportH = 600,
                        .backing = 2,
                        .statics = true,
                        .hlNow = {3, 0.5f, -1, 0}};
    bool moving = false;
    ReplayCase() {
        st.connCacheValid = true;
        st.connCacheGen = 7;
        st.connCacheHL = frame.hlNow;
        st.connCacheParams = params;
        st.connCacheScale = 1.5f;
        st.connCachePan = {40, -20};
    }
    std::optional<ConnReplayValues> ask() const { return connCacheReplayParams(st, scene, frame, moving); }
};

TEST(ConnCacheReplay, AtRestTheExactCacheReplaysAtItsMargin) {
    ReplayCase c;
    EXPECT_EQ(c.ask(), (ConnReplayValues{2, 384, 384, 800 + 768, 600 + 768, 1}));

    // Moving: the pan may differ while the viewport stays inside the cache.
    c.moving = true;
    c.frame.panX = 140;
    c.frame.panY = -400;
    EXPECT_EQ(c.ask(), (ConnReplayValues{2, 284, 764, 1568, 1368, 1}));
    c.frame.panX = 40 + 384.5;  // past the left margin
    EXPECT_FALSE(c.ask());
    c.frame.panX = 40 - 385;  // past the right margin
    EXPECT_FALSE(c.ask());

    // With minifying allowed, a camera zoomed out of the cache shows it
    // smaller, so long as it still covers the viewport.
    c.scene.connCacheMinify = true;
    c.frame.panX = 40;
    c.frame.panY = -20;
    c.frame.scale = 1.5 / 1.25;
    const auto shrunk = c.ask();
    ASSERT_TRUE(shrunk);
    EXPECT_FLOAT_EQ((*shrunk)[5], 1.25f);
    c.frame.scale = 1.6;  // ratio below 0.999
    EXPECT_FALSE(c.ask());
}

TEST(ConnCacheReplay, RefusesAnyCacheThatDoesNotMatchTheFrame) {
    const std::vector<std::pair<std::string, std::function<void(ReplayCase&)>>> refusals = {
        {"animating", [](ReplayCase& c) { c.frame.statics = false; }},
        {"no cache", [](ReplayCase& c) { c.st.connCacheValid = false; }},
        {"other content", [](ReplayCase& c) { c.scene.connContentGen = 8; }},
        {"other highlight", [](ReplayCase& c) { c.frame.hlNow[1] = 0.25f; }},
        {"other parameters", [](ReplayCase& c) { c.st.connCacheParams->overGain += 0.5f; }},
        {"never built", [](ReplayCase& c) { c.st.connCacheParams.reset(); }},
        {"no texture", [](ReplayCase& c) { c.scene.frontTextureExists = false; }},
        {"no pipeline", [](ReplayCase& c) { c.scene.replayPipelineExists = false; }},
        {"other scale",
         [](ReplayCase& c) {
             c.moving = true;
             c.frame.scale = 1.5 / 1.25;
         }},
        {"pan off at rest", [](ReplayCase& c) { c.frame.panX = 40.001; }},
        {"rest replay off", [](ReplayCase& c) { c.scene.connRestReplay = false; }},
        {"minified at rest",
         [](ReplayCase& c) {
             c.scene.connCacheMinify = true;
             c.frame.scale = 1.5 / 1.25;
         }},
    };
    for (const auto& [name, refuse] : refusals) {
        ReplayCase c;
        ASSERT_TRUE(c.ask());
        refuse(c);
        EXPECT_FALSE(c.ask()) << name;
    }
}

}  // namespace
}  // namespace tavik::test::scene_wire_tiles
