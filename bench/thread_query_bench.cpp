// The inbox's row load against the SQLite C API stepping the same statement:
// `ThreadQuery::load` over 100,000 conversations and about 1,000,000
// messages against the row statement prepared on its own connection to the
// same file and stepped raw, every column read (aim: ratio at most 1.3),
// warm cache, alternating blocks so a shared machine's noise falls on both.
// Prints the query plan (every correlated subquery must search an index,
// never scan a table), the times, the ratio and the peak resident memory.
// Run by hand on a Release build:
//   build/bench/bench_thread_query_bench [conversations] [folder]
// A folder that already holds the workspace is loaded as it is (for
// profiling the load alone); otherwise the fixture is written into a fresh
// temporary one.
#include "core/messaging/inbox_row_sql.h"
#include "core/messaging/thread_query.h"
#include "core/store/tavik_db.h"
#include "raw_store.h"
#include "support/inbox_fixture.h"
#include "support/temp_home.h"

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kNow = 1'800'000'000.0;

double seconds(Steady::time_point since) { return std::chrono::duration<double>(Steady::now() - since).count(); }

}  // namespace

int main(int argc, char** argv) {
    const int conversations = argc > 1 ? std::atoi(argv[1]) : 100'000;
    tavik::test::TempDir scratch;
    const std::filesystem::path folder = argc > 2 ? std::filesystem::path(argv[2]) : scratch.path();
    const bool existing = std::filesystem::exists(folder / "tavik.sqlite");
    tavik::TavikDB db(folder);
    db.setWriteEnabled([] { return true; });
    db.open();
    tavik::test::InboxFixture fixture;
    fixture.conversations = conversations;
    fixture.messagesPerThread = 10;
    fixture.now = kNow;
    auto made = Steady::now();
    if (!existing && !fixture.write(db)) {
        std::fprintf(stderr, "the fixture could not be written\n");
        return 1;
    }
    db.read([](sqlite3* h) { sqlite3_exec(h, "ANALYZE", nullptr, nullptr, nullptr); });
    std::printf("fixture: %d conversations, %d messages, %.1f s\n", conversations, db.count("messages"), seconds(made));

    const std::string sql = tavik::InboxRowSql::statement(tavik::InboxRowSql::inbox());
    sqlite3* raw = nullptr;
    sqlite3_open_v2((folder / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* plan = nullptr;
    sqlite3_prepare_v2(raw, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &plan, nullptr);
    bool scans = false;
    std::printf("query plan:\n");
    while (sqlite3_step(plan) == SQLITE_ROW) {
        const std::string detail = reinterpret_cast<const char*>(sqlite3_column_text(plan, 3));
        std::printf("  %s\n", detail.c_str());
        // The outer walk over the threads is the one scan the load needs.
        if (detail.rfind("SCAN ", 0) == 0 && detail.find("SCAN t") != 0 && detail.find("SCAN p") != 0) scans = true;
    }
    sqlite3_finalize(plan);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);

    // Warm both.
    const std::size_t rawRows = tavik::bench::stepEveryColumn(st);
    const std::size_t rows = tavik::ThreadQuery::load(db, kNow).size();
    std::vector<double> ours, floor;
    for (int round = 0; round < 5; ++round) {
        auto t0 = Steady::now();
        tavik::bench::stepEveryColumn(st);
        floor.push_back(seconds(t0));
        t0 = Steady::now();
        auto loaded = tavik::ThreadQuery::load(db, kNow);
        ours.push_back(seconds(t0));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(raw);
    std::sort(ours.begin(), ours.end());
    std::sort(floor.begin(), floor.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("rows %zu (raw %zu)\n", rows, rawRows);
    std::printf("ThreadQuery::load  min %.3f s  median %.3f s\n", ours.front(), ours[2]);
    std::printf("raw statement      min %.3f s  median %.3f s\n", floor.front(), floor[2]);
    std::printf("ratio (median/median) %.2f   (min/min) %.2f   aim <= 1.3\n", ours[2] / floor[2],
                ours.front() / floor.front());
    std::printf("peak resident memory %.1f MB\n", usage.ru_maxrss / 1024.0);
    std::printf("correlated subqueries %s\n", scans ? "SCAN a table (fix the indexes)" : "all search an index");
    return scans ? 2 : 0;
}
