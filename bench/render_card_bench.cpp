// One step card face painted through `renderCard` at scale 2 (a resource
// card with figures, no message bubble), against the floor of clearing an
// image of the same pixel size with `QImage::fill`. Prints the ratio and the
// cards painted per second; the aim is 30 cards within half a second on one
// core. Run by hand from a Release build (offscreen Qt):
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_render_card_bench
#include "bench_ratio.h"

#include "core/board/step_card_geometry.h"
#include "ui/board/render_card.h"

#include <QGuiApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>

namespace {

using tavik::bench::BenchClock;
using tavik::bench::msSince;

constexpr int kCards = 30;
constexpr double kScale = 2;

tavik::Node benchCard() {
    tavik::Node node;
    node.id = "bench-card";
    node.type = "step";
    node.data = {{"kind", "resource"},
                 {"title", "Send the pricing guide"},
                 {"resourceName", "Pricing guide"},
                 {"resourceDesc", "tavik.link/pricing"},
                 {"stats", {240, 231, 120, 37}},
                 {"ports", {"Next step"}}};
    node.w = 340;
    node.h = tavik::StepCardGeometry::height(node.data);
    return node;
}

void BM_RenderStepCard(benchmark::State& state) {
    const tavik::Node node = benchCard();
    const auto probe = tavik::renderCard(node, nullptr, kScale, false, false);
    if (!probe) {
        state.SkipWithError("renderCard gave no image");
        return;
    }
    const QSize size = probe->size();
    for (auto _ : state) {
        auto [ours, raw] = tavik::bench::alternate(
            15,
            [&] {
                const auto start = BenchClock::now();
                for (int i = 0; i < kCards; ++i)
                    benchmark::DoNotOptimize(tavik::renderCard(node, nullptr, kScale, false, false));
                return msSince(start);
            },
            [&] {
                const auto start = BenchClock::now();
                for (int i = 0; i < kCards; ++i) {
                    QImage image(size, QImage::Format_ARGB32_Premultiplied);
                    image.fill(Qt::transparent);
                    benchmark::DoNotOptimize(image);
                }
                return msSince(start);
            });
        tavik::bench::report(state, "30 step cards at scale 2 vs QImage::fill", ours, raw, 0);
        const auto spread = tavik::bench::spread(ours);
        std::printf("cards per second: best %.0f, median %.0f (aim: 30 within 500 ms, at least 60 per second)\n",
                    kCards * 1000.0 / spread.min, kCards * 1000.0 / spread.median);
        state.counters["cards_per_second_median"] = kCards * 1000.0 / spread.median;
    }
}
BENCHMARK(BM_RenderStepCard)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
