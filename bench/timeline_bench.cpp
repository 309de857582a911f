// A lead's timeline and the one-time timeline tidy against the SQLite C API:
//   - a timeline model's full load (the timeline query, the first contact,
//     the filter counts and the rebuild) of a lead with 5,000 events against
//     the raw "SELECT ... FROM events WHERE person_id = ? ORDER BY
//     occurred_at" of the same rows on a second connection, every column
//     read (aim: ratio at most 2);
//   - the tidy over 100,000 stage and assignment events, per logged write,
//     against a raw "BEGIN IMMEDIATE; UPDATE; COMMIT" on a WAL store
//     (aim: ratio at most 2).
// The load's two sides alternate, so a shared machine's noise falls on both;
// the tidy runs once per fresh store, three times. Prints min and median of
// each side and the ratios. Run by hand on a Release build:
//   build-bench/bench/bench_timeline_bench
#include "bench_ratio.h"
#include "core/leads/lead_env.h"
#include "core/leads/timeline_model.h"
#include "core/leads/timeline_tidy.h"
#include "core/messaging/timeline_query.h"
#include "core/platform/time_format.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "raw_store.h"
#include "support/temp_home.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tavik::bench::msSince;
using Steady = tavik::bench::BenchClock;
constexpr int kLeadEvents = 5'000;
constexpr int kLoadRounds = 15;
constexpr int kTidyPeople = 10'000;
constexpr int kTidyEventsPerPerson = 10;  // 100,000 in all
constexpr int kTidyRuns = 3;
constexpr double kBase = 1'690'000'000;

void seedLead(sqlite3* h) {
    sqlite3_exec(h,
                 "INSERT INTO people(id, display_name, updated_at) VALUES('p1','Ada',1);"
                 "INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','p1','instagram',1);"
                 "INSERT INTO messages(id, thread_id, direction, kind, sent_at, updated_at)"
                 " VALUES('m1','t1','in','text',1690000000,1)",
                 nullptr, nullptr, nullptr);
    static const char* const kKinds[] = {"message", "note", "stage", "assign", "call", "payment", "tag", "automation"};
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h,
                       "INSERT INTO events(id, person_id, kind, title, detail, actor_kind, ref_table, occurred_at, "
                       "updated_at) VALUES(?,'p1',?,?,?,'human',?,?,1)",
                       -1, &st, nullptr);
    for (int i = 0; i < kLeadEvents; ++i) {
        const std::string id = "e" + std::to_string(i);
        const char* kind = kKinds[i % 8];
        const std::string title = std::string(kind) + " " + std::to_string(i);
        sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, kind, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, "Some detail of the event", -1, SQLITE_STATIC);
        if (i % 8 == 4) {
            sqlite3_bind_text(st, 5, "calls", -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(st, 5);
        }
        sqlite3_bind_double(st, 6, kBase + i * 1700.0);  // about fifty a day over three months
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

void benchLoad() {
    tavik::test::TempHome home;
    tavik::TavikDB db(home.path() / "db");
    db.setWriteEnabled([] { return true; });
    if (!db.open()) return;
    db.writeLocal([](sqlite3* h) {
        seedLead(h);
        return true;
    });
    tavik::TimeFormat format("UTC", "en_US", tavik::Clock::system());
    auto model = tavik::TimelineModel::create({db, format});

    sqlite3* raw = nullptr;
    sqlite3_open_v2((home.path() / "db" / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw,
                       "SELECT id, kind, title, detail, actor_id, actor_kind, ref_table, ref_id, occurred_at "
                       "FROM events WHERE person_id = ? ORDER BY occurred_at",
                       -1, &st, nullptr);
    auto ours = [&] {
        const auto start = Steady::now();
        model->load("p1", "Ada");
        return msSince(start);
    };
    auto floor = [&] {
        const auto start = Steady::now();
        sqlite3_bind_text(st, 1, "p1", -1, SQLITE_STATIC);
        tavik::bench::stepEveryColumn(st);
        return msSince(start);
    };
    const auto [a, b] = tavik::bench::alternate(kLoadRounds, ours, floor);
    // The query alone, to tell the model's share from the query's.
    auto query = [&] {
        const auto start = Steady::now();
        const auto events = tavik::TimelineQuery::load(db, "p1", format);
        return msSince(start) + static_cast<double>(events.size()) * 0.0;
    };
    const auto [q, r] = tavik::bench::alternate(kLoadRounds, query, floor);
    std::printf("timeline of %d events: %zu lines\n", kLeadEvents, model->items().size());
    tavik::bench::printRatio("timeline load", a, b, 2.0);
    tavik::bench::printRatio("  of which the timeline query", q, r, 2.0);
    std::vector<double> switches;
    for (int round = 0; round < kLoadRounds; ++round) {
        const auto start = Steady::now();
        model->setFilter(round % 2 == 0 ? tavik::TimelineFilter::messages : tavik::TimelineFilter::all);
        switches.push_back(msSince(start));
    }
    const auto s = tavik::bench::spread(switches);
    std::printf("  a filter switch (the rebuild alone): min %.4f ms, median %.4f ms\n", s.min, s.median);
    sqlite3_finalize(st);
    sqlite3_close_v2(raw);
}

// Ten stage and assignment events a person: a first-recorded one far from
// the first message, repeats, and the assistant's step back.
void seedTidy(sqlite3* h) {
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* person = nullptr;
    sqlite3_stmt* event = nullptr;
    sqlite3_prepare_v2(h, "INSERT INTO people(id, display_name, first_seen_at, updated_at) VALUES(?,?,?,1)", -1,
                       &person, nullptr);
    sqlite3_prepare_v2(h,
                       "INSERT INTO events(id, person_id, kind, title, actor_kind, occurred_at, updated_at) "
                       "VALUES(?,?,?,?,?,?,1)",
                       -1, &event, nullptr);
    struct Shape {
        const char* kind;
        const char* title;
        const char* actor;
        double at;
    };
    static const Shape kShapes[kTidyEventsPerPerson] = {
        {"stage", "new_lead", "system", 5000},   {"stage", "in_contact", "human", 100},
        {"stage", "in_contact", "human", 200},   {"stage", "qualified", "human", 300},
        {"stage", "in_contact", "ai", 400},      {"stage", "call_booked", "ai", 500},
        {"assign", "Setter: Mia", "human", 600}, {"assign", "Closer: Cal", "human", 700},
        {"assign", "Setter: Mia", "human", 800}, {"assign", "Setter: Bo", "human", 900},
    };
    for (int p = 0; p < kTidyPeople; ++p) {
        const std::string id = "p" + std::to_string(p);
        const double seen = kBase + p * 10'000.0;
        sqlite3_bind_text(person, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(person, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(person, 3, seen);
        sqlite3_step(person);
        sqlite3_reset(person);
        for (int i = 0; i < kTidyEventsPerPerson; ++i) {
            const Shape& s = kShapes[i];
            const std::string eid = i == 0 ? "e_" + id + "_first" : id + "_" + std::to_string(i);
            sqlite3_bind_text(event, 1, eid.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(event, 2, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(event, 3, s.kind, -1, SQLITE_STATIC);
            sqlite3_bind_text(event, 4, s.title, -1, SQLITE_STATIC);
            sqlite3_bind_text(event, 5, s.actor, -1, SQLITE_STATIC);
            sqlite3_bind_double(event, 6, seen + s.at);
            sqlite3_step(event);
            sqlite3_reset(event);
        }
    }
    sqlite3_finalize(person);
    sqlite3_finalize(event);
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
}

void benchTidy() {
    if (std::getenv("TIMELINE_BENCH_LOAD_ONLY")) return;
    std::vector<double> ours, raw;
    for (int run = 0; run < kTidyRuns; ++run) {
        tavik::test::TempHome home;
        tavik::TavikDB db(home.path() / "db");
        db.setWriteEnabled([] { return true; });
        if (!db.open()) return;
        db.writeLocal([](sqlite3* h) {
            seedTidy(h);
            return true;
        });
        const auto start = Steady::now();
        tavik::TimelineTidy::runOnce({db, tavik::Clock::system()});
        const double ms = msSince(start);
        const int writes = db.count("changes");
        std::printf("tidy run %d: %.1f ms, %d logged writes (%s)\n", run + 1, ms, writes,
                    db.metaValue(tavik::TimelineTidy::kDoneKey).value_or("not done").c_str());
        ours.push_back(ms / std::max(writes, 1));

        // The same number of one-statement transactions, raw.
        tavik::bench::RawStore store;
        seedTidy(store.h);
        sqlite3_stmt* begin = store.prepare("BEGIN IMMEDIATE");
        sqlite3_stmt* update = store.prepare("UPDATE events SET occurred_at = ?, updated_at = ? WHERE id = ?");
        sqlite3_stmt* commit = store.prepare("COMMIT");
        const auto rawStart = Steady::now();
        for (int i = 0; i < writes; ++i) {
            const std::string id = "p" + std::to_string(i % kTidyPeople) + "_" + std::to_string(1 + i / kTidyPeople);
            sqlite3_step(begin);
            sqlite3_reset(begin);
            sqlite3_bind_double(update, 1, kBase + i);
            sqlite3_bind_double(update, 2, kBase + i);
            sqlite3_bind_text(update, 3, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(update);
            sqlite3_reset(update);
            sqlite3_step(commit);
            sqlite3_reset(commit);
        }
        raw.push_back(msSince(rawStart) / std::max(writes, 1));
    }
    tavik::bench::printRatio("tidy per logged write", ours, raw, 2.0);
}

}  // namespace

int main() {
    benchLoad();
    benchTidy();
    return 0;
}
