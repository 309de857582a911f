// A conversation's page read and its change check against the SQLite C API:
// - `TranscriptQuery::load` with windows of 200 and 2,000 on a thread of
//   20,000 messages, against the same message statement prepared once on its
//   own connection and stepped raw, every column read (aim: at most 3x);
// - `TranscriptQuery::touches` with 4,096 message ids of which none belongs
//   to the thread (every chunk runs), against one raw "IN" statement with all
//   of them, prepared, bound and stepped each time (aim: at most 1.5x).
// Warm cache, alternating rounds so a shared machine's noise falls on both.
// Run by hand on a Release build:
//   build-bench/bench/bench_transcript_query_bench [messages]
#include "bench_ratio.h"
#include "core/messaging/transcript_query.h"
#include "core/store/tavik_db.h"
#include "one_thread.h"
#include "raw_store.h"
#include "support/temp_home.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr double kNow = 1'800'000'000.0;
constexpr int kRounds = 15;

}  // namespace

int main(int argc, char** argv) {
    using tavik::bench::BenchClock;
    using tavik::bench::msSince;
    const int messages = argc > 1 ? std::atoi(argv[1]) : 20'000;
    tavik::test::TempDir dir;
    const auto store = tavik::bench::openOneThread(dir.path(), messages, kNow);
    if (!store) return 1;
    tavik::TavikDB& db = *store;

    sqlite3* raw = nullptr;
    sqlite3_open_v2((dir.path() / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(raw, tavik::TranscriptQuery::messagesSql(), -1, &page, nullptr);
    for (const int window : {200, 2000}) {
        std::size_t items = 0, rows = 0;
        auto [ours, floor] = tavik::bench::alternate(
            kRounds,
            [&] {
                const auto start = BenchClock::now();
                items = tavik::TranscriptQuery::load(db, "p1", "t1", window).items.size();
                return msSince(start);
            },
            [&] {
                const auto start = BenchClock::now();
                sqlite3_bind_text(page, 1, "t1", -1, SQLITE_STATIC);
                sqlite3_bind_int(page, 2, window);
                rows = tavik::bench::stepEveryColumn(page);
                return msSince(start);
            });
        std::printf("window %d: %zu items from %zu rows\n", window, items, rows);
        tavik::bench::printRatio(window == 200 ? "load, window 200" : "load, window 2000", ours, floor, 3.0);
    }

    std::vector<std::string> keys;
    for (int i = 0; i < 4096; ++i) keys.push_back("elsewhere_" + std::to_string(i));
    bool hit = false;
    std::size_t found = 0;
    auto [ours, floor] = tavik::bench::alternate(
        kRounds,
        [&] {
            const auto start = BenchClock::now();
            hit = tavik::TranscriptQuery::touches(db, "t1", keys);
            return msSince(start);
        },
        [&] {
            const auto start = BenchClock::now();
            std::string sql = "SELECT 1 FROM messages WHERE thread_id = ? AND id IN (";
            for (std::size_t i = 0; i < keys.size(); ++i) sql += i ? ",?" : "?";
            sql += ") LIMIT 1";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);
            sqlite3_bind_text(st, 1, "t1", -1, SQLITE_STATIC);
            for (std::size_t i = 0; i < keys.size(); ++i)
                sqlite3_bind_text(st, static_cast<int>(i + 2), keys[i].c_str(), -1, SQLITE_TRANSIENT);
            found = sqlite3_step(st) == SQLITE_ROW;
            sqlite3_finalize(st);
            return msSince(start);
        });
    std::printf("touches: %s (raw found %zu)\n", hit ? "hit" : "no hit", found);
    tavik::bench::printRatio("touches, 4096 ids", ours, floor, 1.5);

    sqlite3_finalize(page);
    sqlite3_close_v2(raw);
    return 0;
}
