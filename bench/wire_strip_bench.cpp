// Turning one long wire into its triangle strip: `strip` of a wire long
// enough for the full 1,100 segments against `memset` of an output of the
// same size, the least any strip of it could cost. The scene rebuilds a strip
// only when its wire changes; the aim is 200 such wires a second on one core.
// Run by hand on a Release build:
//   build-bench/bench/bench_wire_strip_bench [wires per round]
#include "bench_ratio.h"
#include "core/board/connector_geometry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kRounds = 15;

}  // namespace

int main(int argc, char** argv) {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    namespace geo = tavik::ConnectorGeometry;
    const int wires = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    const tavik::ConnectorParams params;

    // A port-to-input wire 800 points across with a drop, so the curve bends
    // and the straight ends blend; 800 / 0.55 + 128 is well past the cap.
    auto wire = [&](int i) {
        return geo::strip({0, 0}, {800, 240 + double(i % 7)}, "port:0", "in", false, 0, 0, {0.66f, 0.66f, 0.7f}, i,
                          params);
    };
    const std::size_t floats = wire(0).size();
    const std::size_t vertices = floats / geo::kVertexFloats;
    std::printf("one wire: %zu segments, %zu vertices, %zu floats (%.0f KB)\n", std::size_t(geo::segmentCount(800)),
                vertices, floats, floats * sizeof(float) / 1024.0);

    std::vector<float> out(floats);
    double sink = 0;
    auto [ours, floor] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            for (int i = 0; i < wires; ++i) sink += wire(i)[floats / 2];
            return msSince(start) / wires;
        },
        [&] {
            const auto start = BenchClock::now();
            for (int i = 0; i < wires; ++i) {
                std::memset(out.data(), i & 0xff, floats * sizeof(float));
                sink += out[floats / 2];
            }
            return msSince(start) / wires;
        });
    const auto a = tavik::bench::spread(ours);
    const auto b = tavik::bench::spread(floor);
    std::printf(
        "strip vs memset, per wire: ours min %.4f ms, median %.4f ms; memset min %.4f ms, median %.4f ms; "
        "ratio min %.1f, median %.1f\n",
        a.min, a.median, b.min, b.median, a.min / b.min, a.median / b.median);
    std::printf("wires a second at the median: %.0f (aim: at least 200)\n", 1000.0 / a.median);
    return sink == 0.123 ? 1 : 0;
}
