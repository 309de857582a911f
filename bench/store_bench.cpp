// 10,000 one-row write transactions through the workspace database's local
// write path against the same transactions made directly with the SQLite C
// API on the same kind of file (WAL, synchronous=NORMAL). Run by hand:
//   build/bench/bench_store_bench
#include "core/store/tavik_db.h"

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>
#include <string>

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
    sqlite3_open_v2((dir / "raw.sqlite").c_str(), &h,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_exec(h,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
                 "CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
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

// One-row update of a person: change-logged against a bare write transaction.
void updateBench(benchmark::State& state, bool logged) {
    auto dir = freshFolder(logged ? "apply" : "bare");
    tavik::TavikDB db(dir);
    db.setWriteEnabled([] { return true; });
    if (!db.open()) state.SkipWithError("open failed");
    db.writeLocal([](sqlite3* h) {
        return sqlite3_exec(h, "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
    });
    int n = 0;
    auto body = [&n](sqlite3* h) {
        sqlite3_stmt* st = nullptr;
        tavik::TavikDB::prepare(h, "UPDATE people SET display_name=?, updated_at=? WHERE id='p1'", &st);
        auto name = "Ann " + std::to_string(n);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 2, n);
        bool ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        return ok;
    };
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i, ++n) {
            if (logged)
                db.apply("people", "person/p1", "update", "native", body);
            else
                db.writeLocal(body);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
    fs::remove_all(dir);
}
void BM_ApplyUpdate(benchmark::State& state) { updateBench(state, true); }
void BM_BareUpdate(benchmark::State& state) { updateBench(state, false); }

BENCHMARK(BM_ApplyUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteLocal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Prints the timings and their ratios.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double ours = 0, raw = 0, apply = 0, bare = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                if (r.benchmark_name().find("WriteLocal") != std::string::npos) ours = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("DirectSqlite") != std::string::npos) raw = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("ApplyUpdate") != std::string::npos) apply = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("BareUpdate") != std::string::npos) bare = r.GetAdjustedRealTime();
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.raw > 0)
        std::printf("writeLocal / direct sqlite3 = %.2f (aim: at most 1.3)\n", reporter.ours / reporter.raw);
    if (reporter.bare > 0) std::printf("apply / bare write = %.2f (aim: at most 2)\n", reporter.apply / reporter.bare);
    benchmark::Shutdown();
    return 0;
}
