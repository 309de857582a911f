#pragma once
// What the store benchmarks share: timing in milliseconds, the min and
// median of a series, and the line that sets ours against the raw floor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace tavik::bench {

using BenchClock = std::chrono::steady_clock;

inline double msSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

struct Spread {
    double min = 0;
    double median = 0;
};

inline Spread spread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

// Times `ours` and `floor` once each to warm them, then `rounds` times each,
// alternating which goes first so that both see the same state changes and
// a busy machine weighs on both; answers both series.
template <typename Ours, typename Floor>
std::pair<std::vector<double>, std::vector<double>> alternate(int rounds, Ours ours, Floor floor) {
    ours();
    floor();
    std::vector<double> a, b;
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 0) {
            a.push_back(ours());
            b.push_back(floor());
        } else {
            b.push_back(floor());
            a.push_back(ours());
        }
    }
    return {std::move(a), std::move(b)};
}

// Prints both series and their ratios (min over min, median over median).
inline void printRatio(const char* what, const std::vector<double>& ours, const std::vector<double>& raw, double aim) {
    const auto a = spread(ours);
    const auto b = spread(raw);
    std::printf(
        "%s: ours min %.4f ms, median %.4f ms; raw min %.4f ms, median %.4f ms; "
        "ratio min %.2f, median %.2f (aim: at most %.1f)\n",
        what, a.min, a.median, b.min, b.median, a.min / b.min, a.median / b.median, aim);
}

// Prints both series and their ratios and hands them to the benchmark's
// counters.
inline void report(benchmark::State& state, const char* what, const std::vector<double>& ours,
                   const std::vector<double>& raw, double aim) {
    printRatio(what, ours, raw, aim);
    const auto a = spread(ours);
    const auto b = spread(raw);
    state.counters["store_median_ms"] = a.median;
    state.counters["raw_median_ms"] = b.median;
    state.counters["ratio_min"] = a.min / b.min;
    state.counters["ratio_median"] = a.median / b.median;
}

}  // namespace tavik::bench
