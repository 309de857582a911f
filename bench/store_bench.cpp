// 10,000 one-row write transactions through the workspace database's local
// write path against the same transactions made directly with the SQLite C
// API on the same kind of file (WAL, synchronous=NORMAL); and 10,000
// change-logged updates of a person against the same update with the same
// change-log row in a raw transaction (the floor: one transaction per
// change-logged write), and against a bare local update. Run by hand:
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

// The same update and its change-log row, made directly on a migrated store.
void BM_RawLoggedUpdate(benchmark::State& state) {
    auto dir = freshFolder("rawlogged");
    {
        tavik::TavikDB db(dir);
        db.setWriteEnabled([] { return true; });
        if (!db.open()) state.SkipWithError("open failed");
    }
    sqlite3* h = nullptr;
    sqlite3_open_v2((dir / "tavik.sqlite").c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    sqlite3_exec(h,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                 "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ann',1)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO changes(tbl,key,op,actor,at,fields) VALUES(?,?,?,?,?,?)", -1, &log, nullptr);
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < kWrites; ++i, ++n) {
            sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(h, "UPDATE people SET display_name=?, updated_at=? WHERE id='p1'", -1, &st, nullptr);
            auto name = "Ann " + std::to_string(n);
            sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 2, n);
            sqlite3_step(st);
            sqlite3_finalize(st);
            sqlite3_bind_text(log, 1, "people", -1, SQLITE_STATIC);
            sqlite3_bind_text(log, 2, "person/p1", -1, SQLITE_STATIC);
            sqlite3_bind_text(log, 3, "update", -1, SQLITE_STATIC);
            sqlite3_bind_text(log, 4, "native", -1, SQLITE_STATIC);
            sqlite3_bind_double(log, 5, 1.0 * n);
            sqlite3_bind_text(log, 6, "[\"display_name\",\"updated_at\"]", -1, SQLITE_STATIC);
            sqlite3_step(log);
            sqlite3_reset(log);
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
    sqlite3_finalize(log);
    sqlite3_close(h);
    fs::remove_all(dir);
}

BENCHMARK(BM_ApplyUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawLoggedUpdate)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_WriteLocal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DirectSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Prints the timings and their ratios.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    struct Ratio : benchmark::ConsoleReporter {
        double ours = 0, raw = 0, apply = 0, bare = 0, rawLogged = 0;
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& r : runs) {
                if (r.benchmark_name().find("WriteLocal") != std::string::npos) ours = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("DirectSqlite") != std::string::npos) raw = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("ApplyUpdate") != std::string::npos) apply = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("BareUpdate") != std::string::npos) bare = r.GetAdjustedRealTime();
                if (r.benchmark_name().find("RawLoggedUpdate") != std::string::npos)
                    rawLogged = r.GetAdjustedRealTime();
            }
        }
    } reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.raw > 0)
        std::printf("writeLocal / direct sqlite3 = %.2f (aim: at most 1.3)\n", reporter.ours / reporter.raw);
    if (reporter.rawLogged > 0)
        std::printf("apply / raw update with its change row = %.2f (aim: at most 1.3)\n",
                    reporter.apply / reporter.rawLogged);
    if (reporter.bare > 0) std::printf("apply / bare update = %.2f\n", reporter.apply / reporter.bare);
    benchmark::Shutdown();
    return 0;
}
