// The card raster cache filling a board: 500 step card faces of a generated
// board requested at bucket 1 and then at bucket 2, timed until every face is
// delivered on the main thread, against calling the painter directly on the
// same cards in a loop. Prints the ratio (aim: at most 1.1) and the most bytes
// the cache held (aim: within 256 MiB). Run by hand from a Release build:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_raster_cache_bench
#include "bench_ratio.h"

#include "core/board/raster_cache.h"
#include "core/board/step_card_geometry.h"
#include "core/util/main_thread.h"
#include "ui/board/card_renderer.h"
#include "ui/board/render_card.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using tavik::bench::BenchClock;
using tavik::bench::msSince;

constexpr int kCards = 500;
constexpr int kRounds = 3;

// A board of step cards of every common kind, with their figures.
std::vector<tavik::Node> generatedBoard() {
    const json kinds[] = {
        {{"kind", "message"}, {"text", "Hey! Thanks for reaching out, here is the guide you asked for."}},
        {{"kind", "delay"}, {"minutes", 90}},
        {{"kind", "tag"}, {"tag", "Warm lead"}},
        {{"kind", "condition"}, {"rules", {{{"name", "Tag"}, {"value", "VIP"}}, {{"name", "Replied"}, {"value", ""}}}}},
        {{"kind", "split"}, {"arms", {50, 30, 20}}},
        {{"kind", "notify"}, {"notifyText", "New lead needs a call"}, {"notifyVia", "both"}},
        {{"kind", "resource"}, {"resourceName", "Pricing guide"}, {"resourceDesc", "tavik.link/pricing"}},
        {{"kind", "handoff"}, {"hours", 4}, {"hoursAsked", 4}},
    };
    std::vector<tavik::Node> nodes;
    nodes.reserve(kCards);
    for (int i = 0; i < kCards; ++i) {
        tavik::Node node;
        node.id = "step-" + std::to_string(i);
        node.type = "step";
        node.data = kinds[i % std::size(kinds)];
        node.data["title"] = "Step " + std::to_string(i + 1);
        node.data["stats"] = {240 + i, 231, 120, 37};
        node.w = 340;
        node.h = tavik::StepCardGeometry::height(node.data);
        node.x = (i % 25) * 400.0;
        node.y = (i / 25) * 500.0;
        nodes.push_back(std::move(node));
    }
    return nodes;
}

void BM_FillBoard(benchmark::State& state) {
    const auto nodes = generatedBoard();
    const double buckets[] = {1, 2};
    std::size_t peakBytes = 0;
    int faces = 0;
    for (auto _ : state) {
        auto [ours, raw] = tavik::bench::alternate(
            kRounds,
            [&] {
                const auto start = BenchClock::now();
                tavik::RasterCache cache(tavik::cardPainter(nullptr));
                int delivered = 0;
                for (double bucket : buckets) {
                    for (const auto& node : nodes)
                        cache.request(
                            node, "bench-board", bucket, bucket, 1, false, [](std::int64_t) { return true; },
                            [&](const tavik::CardBitmap& face) {
                                ++delivered;
                                benchmark::DoNotOptimize(face.data());
                                peakBytes = std::max(peakBytes, cache.totalBytes());
                            });
                }
                while (delivered < 2 * kCards) {
                    if (tavik::MainThread::drain() == 0) tavik::MainThread::waitForWork(std::chrono::milliseconds(1));
                }
                faces = static_cast<int>(cache.count());
                return msSince(start);
            },
            [&] {
                const auto start = BenchClock::now();
                for (double bucket : buckets)
                    for (const auto& node : nodes)
                        benchmark::DoNotOptimize(tavik::renderCard(node, nullptr, bucket, false, false));
                return msSince(start);
            });
        tavik::bench::report(state, "500 cards at buckets 1 and 2 through the cache vs the painter in a loop", ours,
                             raw, 1.1);
        std::printf("peak bytes held %.1f MiB (aim: at most 256 MiB); faces kept at the end %d\n",
                    peakBytes / 1048576.0, faces);
        state.counters["peak_mib"] = peakBytes / 1048576.0;
    }
}
BENCHMARK(BM_FillBoard)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
