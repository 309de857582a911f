// The automation figures over a large engine history: 100,000 runs of 20
// automations with 500,000 run steps, 5,000 people (two of them test
// accounts), receipts for a quarter of the sent messages, link clicks and
// split arms:
//   - `stats()` (every automation's totals);
//   - `cardStats(of:)` of one automation of 5,000 runs and 25,000 steps;
//   - `variantStats()` (every run's arm).
// Each is set against the same SQL statements run through the SQLite C API
// on a second connection to the same file, prepared once and stepped to the
// end with every column read (the floor: no maps, no store). The two sides
// alternate round by round, so a busy machine weighs on both alike. Prints
// the minimum and median milliseconds of each side and their ratios (aim: at
// most 1.5). Run by hand: build/bench/bench_automation_stats_bench
#include "bench_ratio.h"
#include "core/automations/automation_store.h"
#include "core/store/tavik_db.h"
#include "core/store/tavik_schema.h"
#include "core/util/clock.h"
#include "raw_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tavik::bench;

constexpr int kAutomations = 20;
constexpr int kRunsPerAutomation = 5'000;  // 100,000 runs
constexpr int kStepsPerRun = 5;            // 500,000 steps
constexpr int kRounds = 9;

std::string notTest(const char* column) {
    return std::string(" AND IFNULL(") + column + ",'') NOT IN " + tavik::TavikSchema::sqlTestPeople();
}

// The statements the store runs, as text.
std::vector<std::string> statsSql() {
    return {
        "SELECT automation_id,\n"
        "       COUNT(DISTINCT CASE WHEN state NOT IN ('skipped','failed') THEN person_id END),\n"
        "       COUNT(*),\n"
        "       SUM(state = 'failed')\n"
        "  FROM automation_runs\n"
        " WHERE 1" +
            notTest("person_id") + "\n GROUP BY automation_id\n ORDER BY automation_id",
        "SELECT r.automation_id, COUNT(*)\n"
        "  FROM automation_steps s JOIN automation_runs r ON r.id = s.run_id\n"
        " WHERE s.outcome = 'sent'" +
            notTest("r.person_id") + "\n GROUP BY r.automation_id\n ORDER BY r.automation_id"};
}

std::vector<std::string> cardSql() {
    return {
        "SELECT s.node_id, s.outcome, COUNT(*)\n"
        "  FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
        " WHERE r.automation_id = ? AND s.outcome IN ('sent','failed')\n"
        " GROUP BY s.node_id, s.outcome\n ORDER BY s.node_id",
        "SELECT s.node_id, COUNT(m.delivered_at), COUNT(m.read_at)\n"
        "  FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
        "  JOIN messages m ON m.external_id = s.message_id\n"
        " WHERE r.automation_id = ? AND s.outcome = 'sent'\n"
        " GROUP BY s.node_id\n ORDER BY s.node_id",
        "SELECT s.node_id, COUNT(DISTINCT c.id)\n"
        "  FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
        "  CROSS JOIN link_sends ls ON ls.message_id = s.message_id\n"
        "  CROSS JOIN link_clicks c ON c.link_send_id = ls.id\n"
        " WHERE r.automation_id = ?\n"
        " GROUP BY s.node_id\n ORDER BY s.node_id",
        "SELECT node_id, reply, COUNT(*) FROM (\n"
        "  SELECT s.node_id AS node_id,\n"
        "         CASE WHEN json_valid(s.meta_json) THEN\n"
        "           COALESCE(NULLIF(json_extract(s.meta_json,'$.replyId'),''),\n"
        "                    NULLIF(json_extract(s.meta_json,'$.reply'),''), '')\n"
        "         ELSE '' END AS reply\n"
        "    FROM automation_runs r CROSS JOIN automation_steps s ON s.run_id = r.id\n"
        "   WHERE r.automation_id = ? AND s.outcome = 'answered')\n"
        " GROUP BY node_id, reply\n ORDER BY node_id, reply",
        "SELECT r.last_node_id, COUNT(*), group_concat(IFNULL(p.display_name,''), '|')\n"
        "  FROM automation_runs r LEFT JOIN people p ON p.id = r.person_id\n"
        " WHERE r.automation_id = ? AND r.state = 'running' AND IFNULL(r.last_node_id,'') <> ''\n"
        " GROUP BY r.last_node_id\n ORDER BY r.last_node_id",
    };
}

std::vector<std::string> variantSql() {
    return {
        "SELECT automation_id, variant, COUNT(*), SUM(IFNULL(skip_reason,'') = 'replied') FROM (\n"
        "  SELECT r.automation_id AS automation_id, r.skip_reason AS skip_reason,\n"
        "         (SELECT NULLIF(CAST(json_extract(s.meta_json,'$.variant') AS TEXT),'')\n"
        "            FROM automation_steps s\n"
        "           WHERE s.run_id = r.id AND json_valid(s.meta_json)\n"
        "             AND NULLIF(CAST(json_extract(s.meta_json,'$.variant') AS TEXT),'') IS NOT NULL\n"
        "           ORDER BY s.at LIMIT 1) AS variant\n"
        "    FROM automation_runs r)\n"
        " WHERE variant IS NOT NULL\n"
        " GROUP BY automation_id, variant\n ORDER BY automation_id, variant"};
}

// A history as the engine would report it, written in one transaction on
// the raw connection.
void seed(tavik::bench::RawStore& raw) {
    sqlite3_exec(raw.h, "BEGIN", nullptr, nullptr, nullptr);
    auto* person = raw.prepare("INSERT INTO people(id, display_name, handle, updated_at) VALUES(?,?,?,1)");
    for (int p = 0; p < kRunsPerAutomation; ++p) {
        const std::string id = "p" + std::to_string(p);
        const std::string name = "Lead " + std::to_string(p);
        sqlite3_bind_text(person, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        if (p < 2)
            sqlite3_bind_text(person, 3, "@tavikapp", -1, SQLITE_STATIC);
        else
            sqlite3_bind_text(person, 3, ("lead" + std::to_string(p)).c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(person);
        sqlite3_reset(person);
    }
    auto* run = raw.prepare(
        "INSERT INTO automation_runs(id, automation_id, person_id, state, skip_reason, last_node_id, started_at, "
        "updated_at) VALUES(?,?,?,?,?,?,?,1)");
    auto* step = raw.prepare(
        "INSERT INTO automation_steps(id, run_id, node_id, outcome, message_id, at, meta_json) VALUES(?,?,?,?,?,?,?)");
    auto* message = raw.prepare(
        "INSERT INTO messages(id, thread_id, external_id, direction, kind, sent_at, delivered_at, read_at, "
        "updated_at) VALUES(?, 't', ?, 'out', 'text', 1, 2, ?, 1)");
    auto* send =
        raw.prepare("INSERT INTO link_sends(id, link_id, person_id, slug, message_id, sent_at) VALUES(?,'l',?,?,?,1)");
    auto* click = raw.prepare("INSERT INTO link_clicks(id, link_id, link_send_id, at) VALUES(?,'l',?,1)");
    const char* outcomes[kStepsPerRun] = {"sent", "sent", "answered", "failed", "sent"};
    for (int a = 0; a < kAutomations; ++a) {
        const std::string automation = "auto_" + std::to_string(a);
        for (int r = 0; r < kRunsPerAutomation; ++r) {
            const std::string runId = automation + "_r" + std::to_string(r);
            const std::string personId = "p" + std::to_string(r);
            const char* state = r % 10 == 0 ? "running" : r % 10 == 1 ? "skipped" : r % 10 == 2 ? "failed" : "done";
            sqlite3_bind_text(run, 1, runId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 2, automation.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 3, personId.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(run, 4, state, -1, SQLITE_STATIC);
            if (r % 7 == 0)
                sqlite3_bind_text(run, 5, "replied", -1, SQLITE_STATIC);
            else
                sqlite3_bind_null(run, 5);
            const std::string waitsAt = automation + "_n" + std::to_string(r % kStepsPerRun);
            sqlite3_bind_text(run, 6, waitsAt.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(run, 7, 1.7e9 + r);
            sqlite3_step(run);
            sqlite3_reset(run);
            for (int s = 0; s < kStepsPerRun; ++s) {
                const std::string stepId = runId + "_s" + std::to_string(s);
                const std::string node = automation + "_n" + std::to_string(s);
                const std::string messageId = "mid_" + stepId;
                const bool sent = outcomes[s] == std::string("sent");
                std::string meta;
                if (s == 0) meta = std::string(R"({"variant":")") + (r % 2 ? "B" : "A") + "\"}";
                if (s == 2) meta = R"({"replyId":"","reply":")" + std::string(r % 3 ? "Yes" : "No") + "\"}";
                sqlite3_bind_text(step, 1, stepId.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(step, 2, runId.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(step, 3, node.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(step, 4, outcomes[s], -1, SQLITE_STATIC);
                if (sent)
                    sqlite3_bind_text(step, 5, messageId.c_str(), -1, SQLITE_TRANSIENT);
                else
                    sqlite3_bind_null(step, 5);
                sqlite3_bind_double(step, 6, 1.7e9 + r + s);
                if (meta.empty())
                    sqlite3_bind_null(step, 7);
                else
                    sqlite3_bind_text(step, 7, meta.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(step);
                sqlite3_reset(step);
                if (sent && r % 4 == 0) {
                    sqlite3_bind_text(message, 1, ("m_" + stepId).c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(message, 2, messageId.c_str(), -1, SQLITE_TRANSIENT);
                    if (r % 8 == 0)
                        sqlite3_bind_double(message, 3, 3);
                    else
                        sqlite3_bind_null(message, 3);
                    sqlite3_step(message);
                    sqlite3_reset(message);
                }
                if (sent && s == 1 && r % 20 == 0) {
                    const std::string sendId = "ls_" + stepId;
                    sqlite3_bind_text(send, 1, sendId.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(send, 2, personId.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(send, 3, sendId.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(send, 4, messageId.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_step(send);
                    sqlite3_reset(send);
                    for (int c = 0; c < 2; ++c) {
                        sqlite3_bind_text(click, 1, (sendId + "_c" + std::to_string(c)).c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_bind_text(click, 2, sendId.c_str(), -1, SQLITE_TRANSIENT);
                        sqlite3_step(click);
                        sqlite3_reset(click);
                    }
                }
            }
        }
    }
    sqlite3_exec(raw.h, "COMMIT", nullptr, nullptr, nullptr);
}

struct Fixture {
    tavik::bench::RawStore raw;
    tavik::TavikDB db{raw.dir.path()};
    tavik::AutomationStore store{db, tavik::Clock::system()};
    Fixture() {
        seed(raw);
        db.setWriteEnabled([] { return true; });
        db.open();
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

// Alternates the store's call and the raw statements (bound to `bound` when
// they take a parameter) round by round.
void compare(benchmark::State& state, const char* what, const std::function<std::size_t()>& ours,
             const std::vector<std::string>& sql, const std::string& bound = {}) {
    auto& f = fixture();
    std::vector<sqlite3_stmt*> statements;
    for (const auto& text : sql) statements.push_back(f.raw.prepare(text.c_str()));
    std::vector<double> storeMs, rawMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto start = BenchClock::now();
            if (ours() == 0) state.SkipWithError("the store answered nothing");
            storeMs.push_back(msSince(start));

            start = BenchClock::now();
            std::size_t rows = 0;
            for (auto* st : statements) {
                if (!bound.empty()) sqlite3_bind_text(st, 1, bound.c_str(), -1, SQLITE_STATIC);
                rows += tavik::bench::stepEveryColumn(st);
            }
            rawMs.push_back(msSince(start));
            if (rows == 0) state.SkipWithError("the raw statements answered nothing");
        }
        state.SetIterationTime(spread(storeMs).median / 1000.0);
    }
    report(state, what, storeMs, rawMs, 1.5);
}

void BM_Stats(benchmark::State& state) {
    compare(
        state, "stats, 100,000 runs and 500,000 steps", [] { return fixture().store.stats().size(); }, statsSql());
}

void BM_CardStats(benchmark::State& state) {
    compare(
        state, "cardStats, one automation of 5,000 runs", [] { return fixture().store.cardStats("auto_7").size(); },
        cardSql(), "auto_7");
}

void BM_VariantStats(benchmark::State& state) {
    compare(
        state, "variantStats, 100,000 runs", [] { return fixture().store.variantStats().size(); }, variantSql());
}

}  // namespace

BENCHMARK(BM_Stats)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CardStats)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VariantStats)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
