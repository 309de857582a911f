// Pulling and applying 100,000 server rows through the change-log mirror
// (real loopback server answering uncompressed, pages of 1,000 rows, one
// change-logged write per row) against the SQLite C API on the same kind of
// store doing what the Parts set as the floor, one transaction per row with
// its change-log row, and against raw inserts in transactions of 1,000 rows.
// Reported as times and ratios, with the time spent fetching the pages (the
// gateway call, JSON included) apart from applying them.
// Run by hand: build/bench/bench_mirror_bench
#include "core/gateway/account_credential.h"
#include "core/gateway/tavik_sync.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_db.h"
#include "core/store/workspace_access.h"
#include "core/sync/os_mirror.h"
#include "raw_store.h"
#include "support/mirror_server.h"
#include "support/temp_home.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kRows = 100'000;
constexpr int kPage = 1'000;

std::string id(int i) { return "p" + std::to_string(i); }
std::string name(int i) { return "Person " + std::to_string(i); }

// Time spent waiting for the server's pages, within the pull.
double gFetch = 0;
// Change-log rows the pull left, one per applied row.
int gLogged = 0;

double pullAndApply(tavik::test::MirrorServer& server) {
    tavik::test::TempDir dir;
    tavik::TavikDB db(dir.path());
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return -1;
    tavik::OSMirror::Options options;
    options.deviceId = "bench";
    options.post = [](const std::string& path, const json& body, std::stop_token stop) {
        const auto start = Clock::now();
        auto answer = tavik::TavikSync::callGateway(path, body, false, std::move(stop));
        gFetch += std::chrono::duration<double>(Clock::now() - start).count();
        return answer;
    };
    tavik::OSMirror mirror(db, options);
    db.setMetaValue("os.mirror.pullSeq", "0");
    const auto start = Clock::now();
    while (mirror.pullCursor().value_or(0) < server.seq()) {
        if (mirror.pullLive() == 0) return -1;
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    gLogged = db.count("changes");
    return db.count("people") == kRows ? took : -1;
}

// The raw side, on a copy of the same migrated store.
using tavik::bench::RawStore;

void bindPerson(sqlite3_stmt* st, int i) {
    const auto pid = id(i), pname = name(i);
    sqlite3_bind_text(st, 1, pid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, pname.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 3, 1.0);
}

// The floor: one transaction per row, holding the row and its change row.
double rawPerRow() {
    RawStore raw;
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* log = nullptr;
    sqlite3_prepare_v2(raw.h, "INSERT INTO people(id, display_name, updated_at) VALUES(?,?,?)", -1, &st, nullptr);
    sqlite3_prepare_v2(raw.h,
                       "INSERT INTO changes(tbl,key,op,actor,at,fields) VALUES('people',?,'remote','remote',?,NULL)",
                       -1, &log, nullptr);
    const auto start = Clock::now();
    for (int i = 0; i < kRows; ++i) {
        sqlite3_exec(raw.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        bindPerson(st, i);
        sqlite3_step(st);
        sqlite3_reset(st);
        const auto pid = id(i);
        sqlite3_bind_text(log, 1, pid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(log, 2, 1.0);
        sqlite3_step(log);
        sqlite3_reset(log);
        sqlite3_exec(raw.h, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_finalize(st);
    sqlite3_finalize(log);
    return took;
}

double rawBatched() {
    RawStore raw;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw.h, "INSERT INTO people(id, display_name, updated_at) VALUES(?,?,?)", -1, &st, nullptr);
    const auto start = Clock::now();
    for (int page = 0; page < kRows / kPage; ++page) {
        sqlite3_exec(raw.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = page * kPage; i < (page + 1) * kPage; ++i) {
            bindPerson(st, i);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_exec(raw.h, "COMMIT", nullptr, nullptr, nullptr);
    }
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    sqlite3_finalize(st);
    return took;
}

void BM_PullAndApplyAgainstRawInserts(benchmark::State& state) {
    tavik::test::TempHome home;
    tavik::test::MirrorServer server;
    // The client offers every encoding; compressing each page would measure
    // the server's compressor, not the pull.
    server.gateway().setCompression(false);
    server.setPageSize(kPage);
    for (int i = 0; i < kRows; ++i) {
        server.append({.tbl = "people",
                       .key = id(i),
                       .actor = "native@elsewhere",
                       .row = {{"id", id(i)}, {"display_name", name(i)}, {"updated_at", 1.0}}});
    }
    tavik::Preferences::standard().set("tavik.gateway.url", server.baseUrl());
    tavik::AccountCredential credential;
    credential.token = "bench";
    tavik::AccountCredential::installSource([credential] { return std::optional(credential); });

    double pull = 0, perRow = 0, batched = 0;
    for (auto _ : state) {
        tavik::WorkspaceAccess::resetForTesting();
        gFetch = 0;
        pull = pullAndApply(server);
        perRow = rawPerRow();
        batched = rawBatched();
        if (pull < 0 || perRow <= 0 || batched <= 0) state.SkipWithError("a run did not write every row");
        if (gLogged != kRows) state.SkipWithError("the change log does not hold one row per applied row");
        state.SetIterationTime(pull);
    }
    state.counters["pull_s"] = pull;
    state.counters["fetch_s"] = gFetch;
    state.counters["apply_s"] = pull - gFetch;
    state.counters["raw_row_s"] = perRow;
    state.counters["raw_batch_s"] = batched;
    state.counters["logged"] = gLogged;
    state.SetItemsProcessed(state.iterations() * kRows);
    std::printf("pull / raw one transaction per row with its change row = %.2f (aim: at most 1.5)\n", pull / perRow);
    std::printf("apply only (pull - fetch) / raw one transaction per row = %.2f\n", (pull - gFetch) / perRow);
    std::printf("pull / raw batched inserts = %.2f\n", pull / batched);
    std::printf("change-log rows: %d for %d applied rows\n", gLogged, kRows);
    tavik::AccountCredential::installSource(nullptr);
}

}  // namespace

BENCHMARK(BM_PullAndApplyAgainstRawInserts)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
