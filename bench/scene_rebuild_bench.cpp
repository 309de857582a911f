// The board scene's content rebuild on a board of 500 cards and 800 wires:
// every wire built anew (the geometry cache emptied before each rebuild)
// against the same board rebuilt with every wire cached (aim: the cached
// rebuild under 1 ms). Rims on, buffers kept by no renderer, so only the CPU
// side is timed. Alternating rounds so a shared machine's noise falls on both.
// Run by hand on a Release build:
//   build-bench/bench/bench_scene_rebuild_bench [cards] [wires]
#include "bench_ratio.h"
#include "core/board/connector_params.h"
#include "core/board/scene/scene_content.h"
#include "core/platform/preferences.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kRounds = 15;

tavik::Canvas makeBoard(int cards, int wires) {
    std::vector<tavik::Node> nodes;
    const int columns = 25;
    for (int i = 0; i < cards; ++i) {
        tavik::Node n;
        n.id = "card" + std::to_string(i);
        n.type = i % 7 == 0 ? "note" : "profile";
        n.x = (i % columns) * 320.0;
        n.y = (i / columns) * 240.0;
        n.w = 220;
        n.h = 140;
        nodes.push_back(std::move(n));
    }
    nodes.front().id = "anchor";
    std::vector<tavik::Edge> edges;
    unsigned seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 0xFFFFFF; };
    for (int i = 0; i < wires; ++i) {
        // Mostly near neighbours, as boards are drawn, some across the board.
        const int a = static_cast<int>(next() % cards);
        const int step =
            i % 10 == 0 ? static_cast<int>(next() % cards) : 1 + static_cast<int>(next() % 3) * columns / 2;
        const int b = (a + step) % cards;
        tavik::Edge e;
        e.id = "wire" + std::to_string(i);
        e.source = nodes[a].id;
        e.target = nodes[b == a ? (a + 1) % cards : b].id;
        if (i % 9 == 0) e.arcRisk = "drop";
        edges.push_back(std::move(e));
    }
    return tavik::Canvas("bench", "Bench", std::move(nodes), std::move(edges));
}

}  // namespace

int main(int argc, char** argv) {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    const int cards = argc > 1 ? std::atoi(argv[1]) : 500;
    const int wires = argc > 2 ? std::atoi(argv[2]) : 800;
    const tavik::Canvas board = makeBoard(cards, wires);

    tavik::Preferences defaults("tavik.bench.scene-rebuild");
    tavik::ConnectorStore connector(defaults);
    tavik::NullGpuBuffers gpu;
    tavik::SceneContent scene(gpu, connector);
    scene.rims.rimEnabled = true;

    auto [uncached, cached] = tavik::bench::alternate(
        kRounds,
        [&] {
            scene.edgeGeomCache.clear();
            const auto start = BenchClock::now();
            scene.rebuild(board);
            return msSince(start);
        },
        [&] {
            scene.rebuild(board);  // fills whatever the other side emptied
            const auto start = BenchClock::now();
            scene.rebuild(board);
            return msSince(start);
        });
    std::printf("board: %d cards, %d wires; %d ribbon vertices, %d end-cap vertices, %d rim vertices\n", cards, wires,
                scene.connCount, scene.endcapCount, scene.rims.rimCount);
    const auto u = tavik::bench::spread(uncached);
    const auto c = tavik::bench::spread(cached);
    std::printf("rebuild, every wire built: min %.3f ms, median %.3f ms\n", u.min, u.median);
    std::printf("rebuild, every wire cached: min %.3f ms, median %.3f ms (aim: under 1 ms); %.0fx faster\n", c.min,
                c.median, u.median / c.median);
    return 0;
}
