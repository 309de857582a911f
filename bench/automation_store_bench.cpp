// The automation store's structural edits on an automation of 50 steps,
// each one change-logged transaction, against the SQLite C API making the
// same row changes with the same change-log rows in one transaction on the
// same file (the floor: it knows every key and reads nothing):
//   - `moveToFront` of the last step (50 positions, 2 links, 50 change rows);
//   - `remove` of the automation with its 50 steps, 5 runs and 20 run steps
//     (76 change rows).
// The two sides alternate round by round, so a busy machine weighs on both
// alike. Prints the minimum and median milliseconds of each side and their
// ratios (aim: at most 2). Run by hand: build/bench/bench_automation_store_bench
#include "automation_bench_file.h"
#include "bench_ratio.h"
#include "core/automations/automation_store.h"
#include "core/util/clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tavik::bench;

constexpr int kSteps = 50;
constexpr int kRuns = 5;
constexpr int kRunSteps = 4;
constexpr int kRounds = 41;

// The store's database and a raw connection on the same file.
struct BenchFile : tavik::bench::AutomationBenchFile {
    // An automation of kSteps linked steps, with runs and run steps; answers
    // the step ids in order.
    std::vector<std::string> seed(const std::string& id) {
        exec("BEGIN");
        exec("INSERT INTO automations(id, name, trigger_kind, trigger_json, created_at, updated_at) VALUES('" + id +
             "', 'Bench', 'dm_keyword', '{\"keyword\":\"GUIDE\"}', 1, 1)");
        std::vector<std::string> ids;
        for (int i = 0; i < kSteps; ++i) ids.push_back(id + "_n" + std::to_string(i));
        for (int i = 0; i < kSteps; ++i) {
            const std::string next = i + 1 < kSteps ? "'" + ids[i + 1] + "'" : "NULL";
            exec(
                "INSERT INTO automation_nodes(id, automation_id, kind, config_json, position, next_id, x, y, "
                "created_at, updated_at) VALUES('" +
                ids[i] + "', '" + id + "', 'message', '{\"text\":\"Hello {first_name}, here is the guide\"}', " +
                std::to_string(i) + ", " + next + ", 0, " + std::to_string(i * 140) + ", 1, 1)");
        }
        for (int r = 0; r < kRuns; ++r) {
            const std::string run = id + "_r" + std::to_string(r);
            exec("INSERT INTO automation_runs(id, automation_id, person_id, state, started_at, updated_at) VALUES('" +
                 run + "', '" + id + "', 'p" + std::to_string(r) + "', 'done', 1, 1)");
            for (int s = 0; s < kRunSteps; ++s)
                exec("INSERT INTO automation_steps(id, run_id, node_id, outcome, at) VALUES('" + run + "_s" +
                     std::to_string(s) + "', '" + run + "', '" + ids[s] + "', 'sent', 1)");
        }
        exec("COMMIT");
        return ids;
    }
};

void BM_MoveToFront(benchmark::State& state) {
    BenchFile file;
    tavik::AutomationStore store(file.db, tavik::Clock::system());
    const std::string ours = "auto_bench-ours";
    auto rawOrder = file.seed("auto_bench-raw");
    file.seed(ours);
    auto* position = file.prepare("UPDATE automation_nodes SET position = ?, y = ?, updated_at = ? WHERE id = ?");
    auto* link = file.prepare("UPDATE automation_nodes SET next_id = ?, updated_at = ? WHERE id = ?");
    std::vector<double> storeMs, rawMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const auto nodes = store.nodes(ours);
            auto start = BenchClock::now();
            if (!store.moveToFront(nodes.back().id, ours)) state.SkipWithError("moveToFront refused");
            storeMs.push_back(msSince(start));

            start = BenchClock::now();
            const double now = 1.7e9 + round;
            std::rotate(rawOrder.begin(), rawOrder.end() - 1, rawOrder.end());
            file.exec("BEGIN IMMEDIATE");
            for (int i = 0; i < kSteps; ++i) {
                sqlite3_bind_int64(position, 1, i);
                sqlite3_bind_double(position, 2, i * 140.0);
                sqlite3_bind_double(position, 3, now);
                sqlite3_bind_text(position, 4, rawOrder[i].c_str(), -1, SQLITE_STATIC);
                sqlite3_step(position);
                sqlite3_reset(position);
            }
            // The moved step now leads to the old first; the new last leads nowhere.
            sqlite3_bind_text(link, 1, rawOrder[1].c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_double(link, 2, now);
            sqlite3_bind_text(link, 3, rawOrder[0].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(link);
            sqlite3_reset(link);
            sqlite3_bind_null(link, 1);
            sqlite3_bind_double(link, 2, now);
            sqlite3_bind_text(link, 3, rawOrder[kSteps - 1].c_str(), -1, SQLITE_STATIC);
            sqlite3_step(link);
            sqlite3_reset(link);
            for (int i = 0; i < kSteps; ++i) file.logChange("automation_nodes", rawOrder[i], "update", now);
            file.exec("COMMIT");
            rawMs.push_back(msSince(start));
        }
        state.SetIterationTime(spread(storeMs).median / 1000.0);
    }
    report(state, "moveToFront, 50 steps", storeMs, rawMs, 2);
}

void BM_DeleteAutomation(benchmark::State& state) {
    BenchFile file;
    tavik::AutomationStore store(file.db, tavik::Clock::system());
    std::vector<double> storeMs, rawMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const std::string ours = "auto_del-ours" + std::to_string(round);
            const std::string raw = "auto_del-raw" + std::to_string(round);
            file.seed(ours);
            const auto rawNodes = file.seed(raw);

            auto start = BenchClock::now();
            if (!store.remove(ours)) state.SkipWithError("remove refused");
            storeMs.push_back(msSince(start));

            start = BenchClock::now();
            const double now = 1.7e9 + round;
            file.exec("BEGIN IMMEDIATE");
            file.exec("DELETE FROM automation_nodes WHERE automation_id = '" + raw + "'");
            file.exec(
                "DELETE FROM automation_steps WHERE run_id IN (SELECT id FROM automation_runs WHERE "
                "automation_id = '" +
                raw + "')");
            file.exec("DELETE FROM automation_runs WHERE automation_id = '" + raw + "'");
            file.exec("DELETE FROM automations WHERE id = '" + raw + "'");
            file.logChange("automations", raw, "delete", now);
            for (const auto& node : rawNodes) file.logChange("automation_nodes", node, "delete", now);
            for (int r = 0; r < kRuns; ++r) {
                const std::string run = raw + "_r" + std::to_string(r);
                file.logChange("automation_runs", run, "delete", now);
                for (int s = 0; s < kRunSteps; ++s)
                    file.logChange("automation_steps", run + "_s" + std::to_string(s), "delete", now);
            }
            file.exec("COMMIT");
            file.db.setMetaValue("os.auto.setup." + raw, "");
            rawMs.push_back(msSince(start));
        }
        state.SetIterationTime(spread(storeMs).median / 1000.0);
    }
    report(state, "remove, 50 steps with 5 runs of 4 steps", storeMs, rawMs, 2);
}

}  // namespace

BENCHMARK(BM_MoveToFront)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAutomation)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
