// The reply window's edge as the scheduler card reads it, several times per
// drawing: `ComposerModel::windowEdge` on a thread of 20,000 messages, one
// call at a time, against the single-row SELECT it needs prepared once on its
// own connection and bound and stepped through the SQLite C API (aim: p99 at
// most 1.5x, and under 0.3 ms).
// Warm cache, alternating calls so a shared machine's noise falls on both.
// Run by hand on a Release build:
//   build-bench/bench/bench_window_edge_bench [messages]
#include "bench_ratio.h"
#include "core/messaging/composer_model.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "one_thread.h"
#include "support/temp_home.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr double kNow = 1'800'000'000.0;
constexpr int kCalls = 40000;  // enough that the p99 is not one preemption

double p99(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * 99 / 100)];
}

volatile double sink = 0;

// One raw call: bind, step the single row, read it, reset.
double rawEdge(sqlite3_stmt* st) {
    sqlite3_bind_text(st, 1, "t1", -1, SQLITE_STATIC);
    double at = kNow;
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) at = sqlite3_column_double(st, 0);
    sqlite3_reset(st);
    return at + 24 * 3600.0;
}

}  // namespace

int main(int argc, char** argv) {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    const int messages = argc > 1 ? std::atoi(argv[1]) : 20'000;
    tavik::test::TempDir dir;
    const auto store = tavik::bench::openOneThread(dir.path(), messages, kNow);
    if (!store) return 1;
    tavik::TavikDB& db = *store;

    tavik::ManualClock clock(kNow);
    tavik::ManualDelayScheduler delays;
    tavik::ComposerModel::Env env;
    env.db = &db;
    env.clock = &clock;
    env.delays = &delays;
    tavik::ComposerModel model("p1", "t1", std::nullopt, std::move(env));

    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir.path() / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* maximum = nullptr;
    sqlite3_prepare_v2(raw, "SELECT MAX(sent_at) FROM messages WHERE thread_id = ? AND direction = 'in'", -1, &maximum,
                       nullptr);

    const auto timed = [](auto call) {
        const auto start = BenchClock::now();
        sink = call();
        return msSince(start);
    };
    auto [ours, floor] = tavik::bench::alternate(
        kCalls, [&] { return timed([&] { return model.windowEdge(); }); },
        [&] { return timed([&] { return rawEdge(maximum); }); });
    if (model.windowEdge() != rawEdge(maximum)) std::printf("the two edges differ!\n");
    tavik::bench::printRatio("windowEdge, one call", ours, floor, 1.5);
    std::printf("windowEdge p99: ours %.4f ms; raw %.4f ms; ratio %.2f (aim: at most 1.5, under 0.3 ms)\n", p99(ours),
                p99(floor), p99(ours) / p99(floor));

    sqlite3_finalize(maximum);
    sqlite3_close_v2(raw);
    return 0;
}
