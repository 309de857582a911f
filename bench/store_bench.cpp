// 10,000 one-row write transactions through the workspace database's local
// write path against the same transactions made directly with the SQLite C
// API on the same kind of file (WAL, synchronous=NORMAL). Run by hand:
//   build/bench/bench_store_bench
#include "core/store/tavik_db.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr int kWrites = 10'000;

fs::path freshFolder(const char* name) {
    auto dir = fs::temp_directory_path() / (std::string("tavik-bench-") + name + "-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void BM_WriteLocal(benchmark::State& state) {
    auto dir = freshFolder("db");
    tavik::TavikDB db(dir);
    db.setWriteEnabled([] { return true; });
    if (!db.open()) state.SkipWithError("open failed");
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i, ++n) {
            db.writeLocal([n](sqlite3* h) {
                sqlite3_stmt* st = nullptr;
                tavik::TavikDB::prepare(h, "INSERT INTO meta(key,value) VALUES(?,?)", &st);
                auto key = "k" + std::to_string(n);
                sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 2, "v", -1, SQLITE_STATIC);
                bool ok = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_finalize(st);
                return ok;
            });
        }
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
    fs::remove_all(dir);
}

void BM_DirectSqlite(benchmark::State& state) {
    auto dir = freshFolder("raw");
    sqlite3* h = nullptr;
    sqlite3_open_v2((dir / "raw.sqlite").c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                    nullptr);
    sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                    "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)", nullptr, nullptr, nullptr);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i, ++n) {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "INSERT INTO meta(key,value) VALUES(?,?)", -1, &st, nullptr);
            auto key = "k" + std::to_string(n);
            sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, "v", -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_finalize(st);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
    sqlite3_close(h);
    fs::remove_all(dir);
}

BENCHMARK(BM_WriteLocal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Prints the two timings and their ratio (aim: at most 1.3).
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double ours = 0, raw = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                if (r.benchmark_name().find("WriteLocal") != std::string::npos) ours = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("DirectSqlite") != std::string::npos) raw = r.GetAdjustedRealTime();
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.raw > 0) std::printf("writeLocal / direct sqlite3 = %.2f\n", reporter.ours / reporter.raw);
    benchmark::Shutdown();
    return 0;
}
