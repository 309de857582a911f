// Pulling and applying 100,000 inbound Instagram message events over 5,000
// conversations: the loopback gateway serves "/ig/pull" 200 events a reply,
// the client stores each reply in one transaction and drains after each pull
// with the program's own readers (`IGReaders::standard()`), as the loop does.
// Compared with the SQLite C API writing the same final rows in the same
// number of transactions, and with raw inserts batched 200 a transaction.
// Reported as times, ratios, events per second and resident memory (sampled
// as the backlog is worked off, to show it does not grow with it).
//
// While the readers are stand-ins that write nothing, the run measures pull,
// store and mark; once they record people, threads and messages, the raw
// side writes those rows too (it checks what the client's store ended with).
// Run by hand: build/bench/bench_ig_pull_bench
#include "core/gateway/account_credential.h"
#include "core/gateway/gateway_address.h"
#include "core/messaging/ig_pull.h"
#include "core/platform/preferences.h"
#include "core/store/tavik_db.h"
#include "raw_store.h"
#include "support/temp_home.h"
#include "support/test_gateway.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using BenchClock = std::chrono::steady_clock;

constexpr int kEvents = 100'000;
constexpr int kConversations = 5'000;
constexpr int kReply = 200;

std::string igsid(int i) { return "igsid_" + std::to_string(i % kConversations); }
std::string mid(int i) { return "aWdfZAG1faXRlbToxOklHTWVzc2FnZAUlEOjE3ODQxNDA" + std::to_string(1'000'000 + i); }

json payload(int i) {
    return {
        {"sender", {{"id", igsid(i)}}},
        {"recipient", {{"id", "biz_1"}}},
        {"timestamp", 1'700'000'000'000LL + i * 1000LL},
        {"message", {{"mid", mid(i)}, {"text", "Hi, is the coaching programme still open? #" + std::to_string(i)}}}};
}

// Resident memory now and at its peak, in kB.
long residentKb(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    }
    return -1;
}

struct ClientRun {
    double seconds = -1;
    std::vector<long> rssKb;  // at 10 %, 50 % and 100 % of the backlog
    long peakKb = 0;
    int messages = 0, people = 0, threads = 0;
};

ClientRun pullAndApply(const std::filesystem::path& folder) {
    ClientRun run;
    tavik::TavikDB db(folder);
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return run;
    tavik::IGPull::Options options;
    options.db = &db;
    tavik::IGPull pull(options);
    int stored = 0;
    const auto start = BenchClock::now();
    while (stored < kEvents) {
        const auto got = pull.pull(0);
        if (!got || *got == 0) return run;
        stored += *got;
        pull.drain();
        if (stored == kEvents / 10 || stored == kEvents / 2 || stored == kEvents)
            run.rssKb.push_back(residentKb("VmRSS:"));
    }
    run.seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
    run.peakKb = residentKb("VmHWM:");
    if (db.count("ig_events") != kEvents) run.seconds = -1;
    run.messages = db.count("messages");
    run.people = db.count("people");
    run.threads = db.count("threads");
    return run;
}

using tavik::bench::RawStore;

void text(sqlite3_stmt* st, int i, const std::string& v) { sqlite3_bind_text(st, i, v.c_str(), -1, SQLITE_TRANSIENT); }
void step(sqlite3_stmt* st) {
    sqlite3_step(st);
    sqlite3_reset(st);
}

// Raw, the same transactions: a reply's events in one, then one per mark with
// its change row; with recording readers also one each for a new person, a
// new thread, the message, the thread's bump and the person's bump, each with
// its change row.
double rawSameTransactions(bool withMessages) {
    RawStore raw;
    auto* event = raw.prepare(
        "INSERT OR IGNORE INTO ig_events (id, ig_id, field, external_id, sender_id, outbound, occurred_at, "
        "received_at, payload, spam) VALUES (?,'','messages','',?,0,NULL,?,?,NULL)");
    auto* cursor = raw.prepare(
        "INSERT INTO meta (key, value) VALUES ('ig.pull.cursor', ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value");
    auto* mark = raw.prepare("UPDATE ig_events SET applied_at = ?, applied_by = 'inbound', note = NULL WHERE id = ?");
    auto* log = raw.prepare("INSERT INTO changes (tbl, key, op, actor, at, fields) VALUES (?,?,?,'native',?,NULL)");
    auto* person = raw.prepare("INSERT OR IGNORE INTO people (id, display_name, updated_at) VALUES (?,?,?)");
    auto* thread =
        raw.prepare("INSERT OR IGNORE INTO threads (id, person_id, channel, updated_at) VALUES (?,?,'instagram',?)");
    auto* message = raw.prepare(
        "INSERT OR IGNORE INTO messages (id, thread_id, external_id, direction, kind, body, sent_at, updated_at) "
        "VALUES (?,?,?,'in','text',?,?,?)");
    auto* bump = raw.prepare(
        "UPDATE threads SET last_message_at = MAX(COALESCE(last_message_at,0), ?), last_inbound_at = "
        "MAX(COALESCE(last_inbound_at,0), ?), window_expires_at = ?, unread = unread + 1, updated_at = ? WHERE id = ?");
    auto* touch = raw.prepare(
        "UPDATE people SET last_activity_at = MAX(COALESCE(last_activity_at,0), ?), updated_at = ? WHERE id = ?");
    auto logged = [&](const char* table, const std::string& key, const char* op) {
        text(log, 1, table);
        text(log, 2, key);
        text(log, 3, op);
        sqlite3_bind_double(log, 4, 1.0);
        step(log);
    };
    auto txn = [&](const auto& body) {
        sqlite3_exec(raw.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        body();
        sqlite3_exec(raw.h, "COMMIT", nullptr, nullptr, nullptr);
    };
    const auto start = BenchClock::now();
    for (int first = 0; first < kEvents; first += kReply) {
        txn([&] {
            for (int i = first; i < first + kReply; ++i) {
                sqlite3_bind_int64(event, 1, i + 1);
                text(event, 2, igsid(i));
                sqlite3_bind_double(event, 3, 1.0);
                text(event, 4, payload(i).dump());
                step(event);
            }
            text(cursor, 1, std::to_string(first + kReply));
            step(cursor);
        });
        for (int i = first; i < first + kReply; ++i) {
            if (withMessages) {
                const std::string pid = "ig_" + igsid(i), tid = "t_ig_" + igsid(i), m = "m_ig_" + mid(i);
                const double at = 1'700'000'000.0 + i;
                if (i < kConversations) {
                    txn([&] {
                        text(person, 1, pid);
                        text(person, 2, igsid(i));
                        sqlite3_bind_double(person, 3, at);
                        step(person);
                        logged("people", "person/" + pid, "insert");
                    });
                    txn([&] {
                        text(thread, 1, tid);
                        text(thread, 2, pid);
                        sqlite3_bind_double(thread, 3, at);
                        step(thread);
                        logged("threads", "person/" + pid + "/thread/" + tid, "insert");
                    });
                }
                txn([&] {
                    text(message, 1, m);
                    text(message, 2, tid);
                    text(message, 3, mid(i));
                    text(message, 4, "Hi, is the coaching programme still open? #" + std::to_string(i));
                    sqlite3_bind_double(message, 5, at);
                    sqlite3_bind_double(message, 6, at);
                    step(message);
                    logged("messages", m, "insert");
                });
                txn([&] {
                    for (int k = 1; k <= 2; ++k) sqlite3_bind_double(bump, k, at);
                    sqlite3_bind_double(bump, 3, at + 86400);
                    sqlite3_bind_double(bump, 4, at);
                    text(bump, 5, tid);
                    step(bump);
                    logged("threads", tid, "update");
                });
                txn([&] {
                    sqlite3_bind_double(touch, 1, at);
                    sqlite3_bind_double(touch, 2, at);
                    text(touch, 3, pid);
                    step(touch);
                    logged("people", "person/" + pid, "update");
                });
            }
            txn([&] {
                sqlite3_bind_double(mark, 1, 1.0);
                sqlite3_bind_int64(mark, 2, i + 1);
                step(mark);
                logged("ig_events", std::to_string(i + 1), "update");
            });
        }
    }
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

// The floor: the events alone, 200 to a transaction.
double rawBatched() {
    RawStore raw;
    auto* event = raw.prepare(
        "INSERT INTO ig_events (id, ig_id, field, external_id, sender_id, received_at, payload) "
        "VALUES (?,'','messages','',?,1,?)");
    const auto start = BenchClock::now();
    for (int first = 0; first < kEvents; first += kReply) {
        sqlite3_exec(raw.h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = first; i < first + kReply; ++i) {
            sqlite3_bind_int64(event, 1, i + 1);
            text(event, 2, igsid(i));
            text(event, 3, payload(i).dump());
            step(event);
        }
        sqlite3_exec(raw.h, "COMMIT", nullptr, nullptr, nullptr);
    }
    return std::chrono::duration<double>(BenchClock::now() - start).count();
}

void BM_IGPullAgainstRawWrites(benchmark::State& state) {
    tavik::test::TempHome home;
    tavik::test::TestGateway gateway;
    gateway.setCompression(false);
    // Every reply made once, before the clock starts.
    std::vector<std::string> replies;
    for (int first = 0; first < kEvents; first += kReply) {
        json events = json::array();
        for (int i = first; i < first + kReply; ++i) {
            events.push_back({{"id", i + 1},
                              {"igId", ""},
                              {"field", "messages"},
                              {"senderId", igsid(i)},
                              {"receivedAt", 1'700'000'000.0 + i},
                              {"payload", payload(i)}});
        }
        replies.push_back(json{{"events", events}, {"cursor", first + kReply}}.dump());
    }
    gateway.on("GET", "/ig/pull", [&](const tavik::test::GatewayRequest& r) {
        const auto at = r.target.find("since=") + 6;
        const auto since = std::stoll(r.target.substr(at, r.target.find('&', at) - at));
        const auto page = static_cast<std::size_t>(since / kReply);
        if (page >= replies.size()) return tavik::test::Reply::json({{"events", json::array()}, {"cursor", since}});
        return tavik::test::Reply::text(replies[page], 200, "application/json");
    });
    tavik::Preferences::standard().set(tavik::GatewayAddress::kInstagramPreferenceKey, gateway.baseUrl());
    tavik::AccountCredential credential;
    credential.token = "bench";
    tavik::AccountCredential::installSource([credential] { return std::optional(credential); });

    ClientRun client;
    double same = 0, batched = 0;
    for (auto _ : state) {
        tavik::test::TempDir folder;
        client = pullAndApply(folder.path());
        same = rawSameTransactions(client.messages == kEvents);
        batched = rawBatched();
        if (client.seconds < 0) state.SkipWithError("the pull did not store every event");
        state.SetIterationTime(client.seconds);
    }
    state.counters["pull_apply_s"] = client.seconds;
    state.counters["raw_same_s"] = same;
    state.counters["raw_batch_s"] = batched;
    state.SetItemsProcessed(state.iterations() * kEvents);
    std::printf("readers recorded: %d messages, %d people, %d threads%s\n", client.messages, client.people,
                client.threads, client.messages == kEvents ? "" : " (stand-in readers: pull, store and mark only)");
    std::printf("pull+apply / raw, same rows and transactions = %.2f (aim: at most 3)\n", client.seconds / same);
    std::printf("pull+apply / raw events batched 200 a transaction = %.2f\n", client.seconds / batched);
    std::printf("events per second = %.0f\n", kEvents / client.seconds);
    std::printf("resident kB at 10%%/50%%/100%% of the backlog:");
    for (long kb : client.rssKb) std::printf(" %ld", kb);
    std::printf("; peak %ld kB\n", client.peakKb);
    tavik::AccountCredential::installSource(nullptr);
}

}  // namespace

BENCHMARK(BM_IGPullAgainstRawWrites)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK_MAIN();
