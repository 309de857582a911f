// The ingest of one engine page of 300 records (100 runs, 50 sent steps that
// become messages, 50 answered steps, 50 misses, 50 outcomes) for 100 known
// leads, each record its own change-logged write, against the SQLite C API
// making the same row changes with the same change-log rows, one
// transaction per record, on the same file (the floor: it knows every lead,
// thread and run, and reads nothing).
// The two sides alternate round by round, so a busy machine weighs on both
// alike. Prints the minimum and median milliseconds of each side and their
// ratios (aim: at most 1.5). Run by hand: build/bench/bench_automation_ingest_bench
#include "automation_bench_file.h"
#include "bench_ratio.h"
#include "core/util/clock.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace tavik::bench;
using nlohmann::json;

constexpr int kLeads = 100;
constexpr int kRounds = 15;

std::string lead(int i) { return "p" + std::to_string(i); }
std::string igsid(int i) { return "ig" + std::to_string(1000 + i); }

// One page of the engine for round `round`: every id new.
struct Page {
    std::vector<json> runs, steps, misses, outcomes;
};

Page page(int round) {
    Page p;
    const std::string r = std::to_string(round);
    for (int i = 0; i < kLeads; ++i) {
        p.runs.push_back({{"id", "run" + r + "_" + std::to_string(i)},
                          {"automationId", "auto_bench" + r},
                          {"igsid", igsid(i)},
                          {"state", "done"},
                          {"lastNodeId", "node_1"},
                          {"startedAt", 1.7e9},
                          {"endedAt", 1.7e9 + 60}});
    }
    for (int i = 0; i < kLeads; ++i) {
        const bool sent = i % 2 == 0;
        json step = {{"id", "step" + r + "_" + std::to_string(i)},
                     {"runId", "run" + r + "_" + std::to_string(i)},
                     {"nodeId", "node_1"},
                     {"outcome", sent ? "sent" : "answered"},
                     {"at", 1.7e9 + 30},
                     {"meta", sent ? json{{"text", "Here is the guide"}, {"buttons", {"Book a call"}}}
                                   : json{{"reply", "yes"}, {"variant", "A"}}}};
        if (sent) step["messageId"] = "mid." + r + "." + std::to_string(i);
        p.steps.push_back(std::move(step));
    }
    for (int i = 0; i < kLeads / 2; ++i) {
        p.misses.push_back({{"id", "miss" + r + "_" + std::to_string(i)},
                            {"igsid", igsid(i)},
                            {"text", "how much is it?"},
                            {"reason", "no_rule"},
                            {"at", 1.7e9}});
        p.outcomes.push_back({{"id", "out" + r + "_" + std::to_string(i)},
                              {"igsid", igsid(i)},
                              {"kind", "booked"},
                              {"amountCents", 4999},
                              {"runId", "run" + r + "_" + std::to_string(i)},
                              {"automationId", "auto_bench" + r},
                              {"at", 1.7e9}});
    }
    return p;
}

// The store with kLeads people, their Instagram ids and threads.
struct BenchFile : tavik::bench::AutomationBenchFile {
    BenchFile() {
        exec("BEGIN");
        for (int i = 0; i < kLeads; ++i) {
            const std::string p = lead(i);
            exec("INSERT INTO people(id, display_name, updated_at) VALUES('" + p + "', 'Lead', 1)");
            exec("INSERT INTO identities(id, person_id, kind, value, confidence, source, updated_at) VALUES('id_" + p +
                 "', '" + p + "', 'igsid', '" + igsid(i) + "', 1.0, 'stated', 1)");
            exec("INSERT INTO threads(id, person_id, channel, last_message_at, updated_at) VALUES('t_" + p + "', '" +
                 p + "', 'instagram', 1, 1)");
        }
        exec("COMMIT");
    }
};

// The floor: the same rows and change rows, one transaction per record.
struct RawIngest {
    BenchFile& f;
    sqlite3_stmt* run = f.prepare(
        "INSERT INTO automation_runs(id, automation_id, person_id, thread_id, state, skip_reason, last_node_id, "
        "due_at, started_at, ended_at, updated_at, igsid) VALUES(?,?,?,?,?,NULL,?,NULL,?,?,?,?) "
        "ON CONFLICT(id) DO UPDATE SET state = excluded.state, updated_at = excluded.updated_at");
    sqlite3_stmt* step = f.prepare(
        "INSERT OR REPLACE INTO automation_steps(id, run_id, node_id, outcome, detail, message_id, at, meta_json, "
        "applied_at) VALUES(?,?,?,?,NULL,?,?,?,NULL)");
    sqlite3_stmt* message = f.prepare(
        "INSERT INTO messages(id, thread_id, direction, actor_id, kind, body, sent_at, updated_at, automation_id, "
        "external_id, delivered_at, send_state) VALUES(?,?,'out','team_owner','text',?,?,?,?,?,?,'sent')");
    sqlite3_stmt* thread = f.prepare(
        "UPDATE threads SET last_message_at = MAX(IFNULL(last_message_at, 0), ?), updated_at = ? WHERE id = ?");
    sqlite3_stmt* miss = f.prepare(
        "INSERT OR IGNORE INTO automation_misses(id, person_id, thread_id, text, surface, reason, at) "
        "VALUES(?,?,?,?,'dm',?,?)");
    sqlite3_stmt* outcome = f.prepare(
        "INSERT OR IGNORE INTO automation_outcomes(id, person_id, igsid, kind, value, amount_cents, run_id, "
        "automation_id, at) VALUES(?,?,?,?,'',?,?,?,?)");

    static void text(sqlite3_stmt* st, int i, const std::string& v) {
        sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT);
    }
    static void done(sqlite3_stmt* st) {
        sqlite3_step(st);
        sqlite3_reset(st);
    }

    void ingest(const Page& p, int round) {
        const double now = 1.7e9 + round;
        for (int i = 0; i < kLeads; ++i) {
            const json& r = p.runs[i];
            f.exec("BEGIN IMMEDIATE");
            text(run, 1, r["id"]);
            text(run, 2, r["automationId"]);
            text(run, 3, lead(i));
            text(run, 4, "t_" + lead(i));
            text(run, 5, r["state"]);
            text(run, 6, r["lastNodeId"]);
            sqlite3_bind_double(run, 7, r["startedAt"]);
            sqlite3_bind_double(run, 8, r["endedAt"]);
            sqlite3_bind_double(run, 9, now);
            text(run, 10, r["igsid"]);
            done(run);
            f.logChange("automation_runs", r["id"], "insert", now);
            f.exec("COMMIT");
        }
        for (int i = 0; i < kLeads; ++i) {
            const json& s = p.steps[i];
            const bool sent = s["outcome"] == "sent";
            f.exec("BEGIN IMMEDIATE");
            text(step, 1, s["id"]);
            text(step, 2, s["runId"]);
            text(step, 3, s["nodeId"]);
            text(step, 4, s["outcome"]);
            if (sent)
                text(step, 5, s["messageId"]);
            else
                sqlite3_bind_null(step, 5);
            sqlite3_bind_double(step, 6, s["at"]);
            text(step, 7, s["meta"].dump());
            done(step);
            f.logChange("automation_steps", s["id"], "insert", now);
            f.exec("COMMIT");
            if (!sent) continue;
            const std::string id = "m_raw" + std::to_string(round) + "_" + std::to_string(i);
            f.exec("BEGIN IMMEDIATE");
            text(message, 1, id);
            text(message, 2, "t_" + lead(i));
            text(message, 3, "Here is the guide\n[button: Book a call]");
            sqlite3_bind_double(message, 4, s["at"]);
            sqlite3_bind_double(message, 5, now);
            text(message, 6, p.runs[i]["automationId"]);
            text(message, 7, "raw." + std::string(s["messageId"]));
            sqlite3_bind_double(message, 8, s["at"]);
            done(message);
            sqlite3_bind_double(thread, 1, s["at"]);
            sqlite3_bind_double(thread, 2, now);
            text(thread, 3, "t_" + lead(i));
            done(thread);
            f.logChange("messages", id, "insert", now);
            f.logChange("threads", "t_" + lead(i), "update", now);
            f.exec("COMMIT");
        }
        for (int i = 0; i < kLeads / 2; ++i) {
            const json& m = p.misses[i];
            f.exec("BEGIN IMMEDIATE");
            text(miss, 1, m["id"]);
            text(miss, 2, lead(i));
            text(miss, 3, "t_" + lead(i));
            text(miss, 4, m["text"]);
            text(miss, 5, m["reason"]);
            sqlite3_bind_double(miss, 6, m["at"]);
            done(miss);
            f.logChange("automation_misses", m["id"], "insert", now);
            f.exec("COMMIT");
            const json& o = p.outcomes[i];
            f.exec("BEGIN IMMEDIATE");
            text(outcome, 1, o["id"]);
            text(outcome, 2, lead(i));
            text(outcome, 3, o["igsid"]);
            text(outcome, 4, o["kind"]);
            sqlite3_bind_int64(outcome, 5, o["amountCents"]);
            text(outcome, 6, o["runId"]);
            text(outcome, 7, o["automationId"]);
            sqlite3_bind_double(outcome, 8, o["at"]);
            done(outcome);
            f.logChange("automation_outcomes", o["id"], "insert", now);
            f.exec("COMMIT");
        }
    }
};

void BM_IngestPage(benchmark::State& state) {
    BenchFile file;
    RawIngest raw{file};
    std::vector<double> oursMs, rawMs;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // Separate ids per side: the raw side's rows never meet ours.
            const Page ours = page(round * 2);
            const Page floor = page(round * 2 + 1);

            auto start = BenchClock::now();
            for (const auto& run : ours.runs) tavik::AutomationSync::ingestRun(run);
            for (const auto& step : ours.steps) tavik::AutomationSync::ingestStep(step, false);
            for (const auto& miss : ours.misses) tavik::AutomationSync::ingestMiss(miss);
            for (const auto& outcome : ours.outcomes) tavik::AutomationSync::ingestOutcome(outcome);
            oursMs.push_back(msSince(start));

            start = BenchClock::now();
            raw.ingest(floor, round);
            rawMs.push_back(msSince(start));
        }
        state.SetIterationTime(spread(oursMs).median / 1000.0);
    }
    const auto a = spread(oursMs);
    const auto b = spread(rawMs);
    std::printf(
        "ingest of a 300-record page: ours min %.3f ms, median %.3f ms; raw min %.3f ms, median %.3f ms; "
        "ratio min %.2f, median %.2f (aim: at most 1.5)\n",
        a.min, a.median, b.min, b.median, a.min / b.min, a.median / b.median);
    state.counters["ours_median_ms"] = a.median;
    state.counters["raw_median_ms"] = b.median;
    state.counters["ratio_min"] = a.min / b.min;
    state.counters["ratio_median"] = a.median / b.median;
}

}  // namespace

BENCHMARK(BM_IngestPage)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
