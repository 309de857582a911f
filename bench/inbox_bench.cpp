// The live inbox at agency scale, on workspaces written by the inbox fixture
// (4 messages a conversation).
//
// A. The full build of 100,000 conversations (row load and build pass,
//    segment All, as the owner) against the row statement prepared on a
//    read-only connection to the same file and stepped raw, every column read
//    once (aim: ratio at most 1.5). Rounds alternate ours and the floor, so a
//    shared machine's noise falls on both; ratios are median over median and
//    min over min. Also: a segment switch (Unread, Priority) and one search
//    letter, each built from the full build's snapshot, and the time it takes
//    to free a full build (the published build being replaced).
//
// B. One inbound message at 1,000, 10,000 and 100,000 conversations: a
//    logged write like the Instagram applier's (the message inserted and the
//    thread's times and unread count updated in one change-logged write),
//    then `reload(false)` as the reload hook does, until the model is idle
//    and the conversation is the first row. A real `InboxModel` with a frozen
//    manual clock; the main thread's queue is drained on this thread. The
//    rows the row statement stepped are counted on the store's own
//    connection with a row trace, per message and once through
//    `InboxSource::since` on a snapshot (rows stepped should equal rows
//    touched: one). Aims: under 2 ms, 100,000 within 2x of 1,000. At the
//    largest size, one message against a full reload (`reloadAll`).
//
// Run by hand on a Release build:
//   build-bench/bench/bench_inbox_bench [largest size, default 100000] [messages, default 50]
#include "core/messaging/inbox_model.h"
#include "core/messaging/inbox_priority_context.h"
#include "core/messaging/inbox_priority_queue.h"
#include "core/messaging/inbox_row_sql.h"
#include "core/messaging/inbox_source.h"
#include "core/store/demo_seed.h"
#include "core/store/tavik_db.h"
#include "core/team/team_store.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "raw_store.h"
#include "support/inbox_fixture.h"
#include "support/temp_home.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kInboxBenchNow = 1'800'000'000.0;
// Messages sent before the timed ones, so caches and allocators are warm.
constexpr int kInboxBenchWarmMessages = 5;

double inboxBenchSeconds(Steady::time_point since) {
    return std::chrono::duration<double>(Steady::now() - since).count();
}

struct InboxBenchSpread {
    double median = 0;
    double min = 0;
};

InboxBenchSpread inboxBenchSpread(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front()};
}

// A workspace written by the fixture into a fresh folder.
struct InboxBenchWorkspace {
    explicit InboxBenchWorkspace(int conversations) {
        db = std::make_unique<tavik::TavikDB>(dir.path());
        db->setWriteEnabled([] { return true; });
        if (!db->open()) {
            std::fprintf(stderr, "the store did not open\n");
            std::exit(1);
        }
        tavik::test::InboxFixture fixture;
        fixture.conversations = conversations;
        fixture.messagesPerThread = 4;
        fixture.now = kInboxBenchNow;
        const auto made = Steady::now();
        if (!fixture.write(*db)) {
            std::fprintf(stderr, "the fixture could not be written\n");
            std::exit(1);
        }
        std::printf("fixture: %d conversations, %d messages, %.1f s\n", conversations, db->count("messages"),
                    inboxBenchSeconds(made));
    }
    std::string file() const { return (dir.path() / "tavik.sqlite").string(); }

    tavik::test::TempDir dir;
    std::unique_ptr<tavik::TavikDB> db;
};

// ---- A: the build pass against the raw statement -------------------------

// Where a Priority build's time goes, step by step, over the rows the
// priority view keeps (public pieces of the build, timed one by one).
void inboxBenchPriorityParts(const std::vector<tavik::ThreadRowRef>& all) {
    std::vector<tavik::ThreadRowRef> kept;
    for (const auto& row : all)
        if (!row->archived && tavik::InboxPriorityQueues::includes(*row)) kept.push_back(row);
    std::vector<double> grouping, ordering, copying, context;
    for (int round = 0; round < 5; ++round) {
        auto t0 = Steady::now();
        const auto groups = tavik::InboxPriorityQueues::groups(kept);
        auto queued = tavik::InboxPriorityQueues::rows(tavik::InboxPriorityQueue::all, groups);
        grouping.push_back(inboxBenchSeconds(t0));
        t0 = Steady::now();
        std::stable_sort(queued.begin(), queued.end(), [](const tavik::ThreadRowRef& a, const tavik::ThreadRowRef& b) {
            return tavik::InboxTriage::before(a->triage, b->triage, a->id, b->id);
        });
        ordering.push_back(inboxBenchSeconds(t0));
        t0 = Steady::now();
        std::vector<std::shared_ptr<tavik::ThreadRowModel>> copies;
        copies.reserve(queued.size());
        for (const auto& row : queued) copies.push_back(std::make_shared<tavik::ThreadRowModel>(*row));
        copying.push_back(inboxBenchSeconds(t0));
        t0 = Steady::now();
        for (auto& copy : copies) copy->priorityContext = tavik::InboxPriorityContext::make(*copy, kInboxBenchNow);
        context.push_back(inboxBenchSeconds(t0));
    }
    std::printf(
        "A   Priority parts over %zu rows (median ms): groups+rows %.2f  stable_sort %.2f  row copies %.2f  "
        "priority context %.2f\n",
        kept.size(), inboxBenchSpread(grouping).median * 1e3, inboxBenchSpread(ordering).median * 1e3,
        inboxBenchSpread(copying).median * 1e3, inboxBenchSpread(context).median * 1e3);
}

void inboxBenchBuild(InboxBenchWorkspace& ws, int rounds) {
    tavik::TavikDB& db = *ws.db;
    const tavik::InboxScope scope{"owner", "team_owner", {}};
    const tavik::InboxModel::Settings all;

    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(ws.file().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "the raw connection did not open\n");
        std::exit(1);
    }
    const std::string sql = tavik::InboxRowSql::statement(tavik::InboxRowSql::inbox());
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, sql.c_str(), -1, &st, nullptr);

    // Warm both.
    const std::size_t rawRows = tavik::bench::stepEveryColumn(st);
    std::size_t listed = 0;
    std::shared_ptr<tavik::InboxSnapshot> snapshot;
    {
        auto built = tavik::InboxModel::build(all, scope, nullptr, db, kInboxBenchNow);
        listed = built.rows.size();
        snapshot = built.source;
    }
    std::vector<double> ours, floor, freeing;
    for (int round = 0; round < rounds; ++round) {
        auto t0 = Steady::now();
        benchmark::DoNotOptimize(tavik::bench::stepEveryColumn(st));
        floor.push_back(inboxBenchSeconds(t0));
        t0 = Steady::now();
        auto built = std::make_unique<tavik::InboxModel::Built>(
            tavik::InboxModel::build(all, scope, nullptr, db, kInboxBenchNow));
        ours.push_back(inboxBenchSeconds(t0));
        benchmark::DoNotOptimize(built->rows.data());
        t0 = Steady::now();
        built.reset();
        freeing.push_back(inboxBenchSeconds(t0));
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(raw);
    const auto o = inboxBenchSpread(ours);
    const auto f = inboxBenchSpread(floor);
    const auto fr = inboxBenchSpread(freeing);
    std::printf("A rows %zu listed (raw statement %zu rows, snapshot %zu)\n", listed, rawRows, snapshot->rows.size());
    std::printf("A full build (All)    median %8.2f ms  min %8.2f ms\n", o.median * 1e3, o.min * 1e3);
    std::printf("A raw statement       median %8.2f ms  min %8.2f ms\n", f.median * 1e3, f.min * 1e3);
    std::printf("A ratio full build / raw   (median) %5.2f  (min) %5.2f   aim <= 1.5\n", o.median / f.median,
                o.min / f.min);
    std::printf("A freeing a full build  median %8.2f ms  min %8.2f ms\n", fr.median * 1e3, fr.min * 1e3);

    // Settings changes rebuild from the snapshot, without a row query.
    const auto fromSnapshot = [&](const char* name, tavik::InboxModel::Settings settings) {
        std::vector<double> times;
        std::size_t rows = 0;
        for (int round = 0; round < 2 * rounds + 1; ++round) {
            const auto t0 = Steady::now();
            auto built = std::make_unique<tavik::InboxModel::Built>(
                tavik::InboxModel::build(settings, scope, snapshot, db, kInboxBenchNow));
            times.push_back(inboxBenchSeconds(t0));
            rows = built->rows.size();
        }
        const auto s = inboxBenchSpread(times);
        std::printf("A %-20s median %8.2f ms  min %8.2f ms  (%zu rows)  / raw statement (median) %5.2f\n", name,
                    s.median * 1e3, s.min * 1e3, rows, s.median / f.median);
    };
    tavik::InboxModel::Settings unread;
    unread.segment = tavik::OSSegment::unread;
    fromSnapshot("segment Unread", unread);
    tavik::InboxModel::Settings priority;
    priority.segment = tavik::OSSegment::priority;
    priority.grouping = tavik::InboxGrouping::priority;
    fromSnapshot("segment Priority", priority);
    inboxBenchPriorityParts(snapshot->rows);
    tavik::InboxModel::Settings search;
    search.query = "a";
    fromSnapshot("search \"a\"", search);
}

// ---- B: one inbound message to the model's publish ------------------------

// Counts the rows the inbox row statements step on the store's connection.
struct InboxBenchRowTrace {
    std::string fullSql;
    std::string peopleSql;
    std::atomic<std::int64_t> fullRows{0};
    std::atomic<std::int64_t> peopleRows{0};
    std::atomic<std::int64_t> otherRows{0};
    // The virtual machine steps and full-scan steps of the last people read.
    std::atomic<std::int64_t> peopleVmSteps{0};
    std::atomic<std::int64_t> peopleScanSteps{0};
    // Statement -> 1 full, 2 people, 0 other; only touched on the store's queue.
    std::unordered_map<const void*, int> kind;

    static int callback(unsigned type, void* context, void* p, void* x) {
        auto* self = static_cast<InboxBenchRowTrace*>(context);
        auto* stmt = static_cast<sqlite3_stmt*>(p);
        if (type == SQLITE_TRACE_STMT) {
            const char* text = static_cast<const char*>(x);
            if (text && std::strncmp(text, "--", 2) == 0) return 0;  // a trigger's program
            const char* sql = sqlite3_sql(stmt);
            self->kind[p] = !sql ? 0 : sql == self->fullSql ? 1 : sql == self->peopleSql ? 2 : 0;
        } else if (type == SQLITE_TRACE_ROW) {
            const auto found = self->kind.find(p);
            const int k = found == self->kind.end() ? 0 : found->second;
            (k == 1 ? self->fullRows : k == 2 ? self->peopleRows : self->otherRows)++;
        } else if (type == SQLITE_TRACE_PROFILE) {
            const auto found = self->kind.find(p);
            if (found != self->kind.end() && found->second == 2) {
                self->peopleVmSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
                self->peopleScanSteps = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 1);
            }
        }
        return 0;
    }
    void reset() {
        fullRows = 0;
        peopleRows = 0;
        otherRows = 0;
        peopleVmSteps = 0;
        peopleScanSteps = 0;
    }
};

struct InboxBenchSize {
    int conversations = 0;
    InboxBenchSpread publish;
    InboxBenchSpread write;
    InboxBenchSpread full;
};

class InboxBenchLive {
public:
    explicit InboxBenchLive(tavik::TavikDB& db) : db_(db), team_(db, clock_) {
        model_ = std::make_unique<tavik::InboxModel>(tavik::InboxModel::Env{db_, clock_, team_, nullptr, nullptr});
        settle();
        trace_.fullSql = tavik::InboxRowSql::statement(tavik::InboxRowSql::inbox());
        auto options = tavik::InboxRowSql::inbox();
        options.onlyPeople = true;
        trace_.peopleSql = tavik::InboxRowSql::statement(options);
        db_.read([this](sqlite3* h) {
            sqlite3_trace_v2(h, SQLITE_TRACE_STMT | SQLITE_TRACE_ROW | SQLITE_TRACE_PROFILE,
                             &InboxBenchRowTrace::callback, &trace_);
        });
    }
    ~InboxBenchLive() {
        db_.read([](sqlite3* h) { sqlite3_trace_v2(h, 0, nullptr, nullptr); });
        model_.reset();
        tavik::MainThread::drain();
    }

    tavik::InboxModel& model() { return *model_; }
    void advance(double seconds) { clock_.advance(seconds); }
    InboxBenchRowTrace& trace() { return trace_; }

    // Until the store's batches, their classification and the builds they
    // asked for have all come back.
    void settle() {
        int quiet = 0;
        while (quiet < 2) {
            db_.read([](sqlite3*) {});
            const int ran = tavik::MainThread::drain();
            if (ran == 0 && !model_->busy()) {
                ++quiet;
                continue;
            }
            quiet = 0;
            if (ran == 0) std::this_thread::yield();
        }
    }

    // An inbound message on the person's thread, in one logged write.
    void message(const std::string& thread, const std::string& id, double at) {
        const bool ok = db_.apply("messages", id, "insert", tavik::TavikDB::defaultActor(), [&](sqlite3* h) {
            return tavik::DemoSeed::exec(h,
                                         "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, "
                                         "updated_at) VALUES (?,?,'in','text',?,?,?)",
                                         {id, thread, std::string("hello there"), at, at}) &&
                   tavik::DemoSeed::exec(h,
                                         "UPDATE threads SET last_message_at = ?, last_inbound_at = ?, "
                                         "unread = unread + 1, updated_at = ? WHERE id = ?",
                                         {at, at, at, thread});
        });
        if (!ok) {
            std::fprintf(stderr, "the message write failed\n");
            std::exit(1);
        }
    }

    // Until the model is idle with the thread as its first row.
    void untilFirst(const std::string& thread) {
        const auto give = Steady::now() + std::chrono::seconds(60);
        while (true) {
            const int ran = tavik::MainThread::drain();
            const auto& rows = model_->rows();
            if (!model_->busy() && !rows.empty() && rows.front()->threadId == thread) return;
            if (Steady::now() > give) {
                std::fprintf(stderr, "the message never reached the top of the inbox\n");
                std::exit(1);
            }
            if (ran == 0) std::this_thread::yield();
        }
    }

private:
    tavik::TavikDB& db_;
    tavik::ManualClock clock_{kInboxBenchNow};
    tavik::TeamStore team_;
    InboxBenchRowTrace trace_;
    std::unique_ptr<tavik::InboxModel> model_;
};

InboxBenchSize inboxBenchMessages(InboxBenchWorkspace& ws, int conversations, int messages, bool fullReload) {
    InboxBenchSize out;
    out.conversations = conversations;
    InboxBenchLive live(*ws.db);
    auto& model = live.model();

    // The conversations that get a message: spread over the list, one thread each.
    std::vector<std::string> threads;
    {
        const auto& rows = model.rows();
        const auto& byPerson = model.built().source->byPerson;
        const auto wanted = static_cast<std::size_t>(messages + kInboxBenchWarmMessages + 1);
        const std::size_t step = std::max<std::size_t>(1, rows.size() / (wanted + 1));
        for (std::size_t i = rows.size() - 1; i > 0 && threads.size() < wanted; i -= std::min(i, step)) {
            if (byPerson.count(rows[i]->id) == 1 && !rows[i]->archived) threads.push_back(rows[i]->threadId);
        }
        if (threads.size() < wanted) {
            std::fprintf(stderr, "too few conversations for %d messages\n", messages);
            std::exit(1);
        }
    }
    const std::string prefix = "bench_m_" + std::to_string(conversations) + "_";

    // Rows stepped for one message, read through the source on a snapshot.
    {
        auto snapshot = tavik::InboxSource::load(*ws.db, kInboxBenchNow);
        live.trace().reset();
        live.message(threads[0], prefix + "probe", kInboxBenchNow + 1);
        const auto t0 = Steady::now();
        const auto delta = tavik::InboxSource::since(*ws.db, *snapshot, kInboxBenchNow);
        const double took = inboxBenchSeconds(t0);
        std::printf(
            "B %6d conv  InboxSource::since for one message: rowsStepped %lld  people %zu  full %s  %.3f ms  "
            "(row statement: %lld VM steps, %lld full-scan steps)\n",
            conversations, static_cast<long long>(delta.rowsStepped), delta.people.size(), delta.full ? "yes" : "no",
            took * 1e3, static_cast<long long>(live.trace().peopleVmSteps),
            static_cast<long long>(live.trace().peopleScanSteps));
        model.reload(false);
        live.settle();
    }

    std::vector<double> publish, write;
    std::int64_t peopleMin = INT64_MAX, peopleMax = 0, fullTotal = 0, otherMax = 0, vmMax = 0, scanMax = 0;
    std::uint64_t buildsMin = UINT64_MAX, buildsMax = 0;
    for (int k = -kInboxBenchWarmMessages; k < messages; ++k) {
        const std::string& thread = threads[static_cast<std::size_t>(k + kInboxBenchWarmMessages) + 1];
        const double at = kInboxBenchNow + 2 + kInboxBenchWarmMessages + k;
        live.trace().reset();
        const auto builds = model.buildsStarted();
        const auto t0 = Steady::now();
        live.message(thread, prefix + std::to_string(k), at);
        const auto written = Steady::now();
        model.reload(false);
        live.untilFirst(thread);
        const double took = inboxBenchSeconds(t0);
        // The store's own batch comes back and asks for its reload too.
        live.settle();
        if (k < 0) continue;
        publish.push_back(took);
        write.push_back(std::chrono::duration<double>(written - t0).count());
        vmMax = std::max<std::int64_t>(vmMax, live.trace().peopleVmSteps);
        scanMax = std::max<std::int64_t>(scanMax, live.trace().peopleScanSteps);
        peopleMin = std::min<std::int64_t>(peopleMin, live.trace().peopleRows);
        peopleMax = std::max<std::int64_t>(peopleMax, live.trace().peopleRows);
        otherMax = std::max<std::int64_t>(otherMax, live.trace().otherRows);
        fullTotal += live.trace().fullRows;
        buildsMin = std::min(buildsMin, model.buildsStarted() - builds);
        buildsMax = std::max(buildsMax, model.buildsStarted() - builds);
    }
    out.publish = inboxBenchSpread(publish);
    out.write = inboxBenchSpread(write);
    std::printf("B %6d conv  message -> publish  median %7.3f ms  min %7.3f ms  (the write alone: median %6.3f ms)\n",
                conversations, out.publish.median * 1e3, out.publish.min * 1e3, out.write.median * 1e3);
    std::printf(
        "B %6d conv  per message: row statement stepped %lld..%lld rows (full statement %lld over all %d), "
        "builds %llu..%llu, other statement rows <= %lld, row statement VM steps <= %lld, full-scan steps <= %lld\n",
        conversations, static_cast<long long>(peopleMin), static_cast<long long>(peopleMax),
        static_cast<long long>(fullTotal), messages, static_cast<unsigned long long>(buildsMin),
        static_cast<unsigned long long>(buildsMax), static_cast<long long>(otherMax), static_cast<long long>(vmMax),
        static_cast<long long>(scanMax));

    if (fullReload) {
        std::vector<double> full;
        for (int round = 0; round < 5; ++round) {
            live.trace().reset();
            const auto t0 = Steady::now();
            model.reloadAll();
            live.settle();
            full.push_back(inboxBenchSeconds(t0));
        }
        out.full = inboxBenchSpread(full);
        std::printf("B %6d conv  full reload (reloadAll) median %8.2f ms  min %8.2f ms  (row statement %lld rows)\n",
                    conversations, out.full.median * 1e3, out.full.min * 1e3,
                    static_cast<long long>(live.trace().fullRows));
        std::printf("B %6d conv  ratio message / full reload  (median) %.4f  (min) %.4f\n", conversations,
                    out.publish.median / out.full.median, out.publish.min / out.full.min);

        // A message once the snapshot is a minute old: the rows' clock-dependent
        // values are stale, so the build loads every row again.
        std::vector<double> aged;
        std::int64_t agedRows = 0;
        for (int round = 0; round < 3; ++round) {
            live.advance(61);
            const std::string& thread = threads[threads.size() - 1 - static_cast<std::size_t>(round)];
            live.trace().reset();
            const auto t0 = Steady::now();
            live.message(thread, prefix + "aged_" + std::to_string(round), kInboxBenchNow + 1000 + 61.0 * round);
            model.reload(false);
            live.untilFirst(thread);
            aged.push_back(inboxBenchSeconds(t0));
            live.settle();
            agedRows = live.trace().fullRows;
        }
        const auto a = inboxBenchSpread(aged);
        std::printf(
            "B %6d conv  message with the snapshot a minute old  median %8.2f ms  min %8.2f ms  "
            "(full statement %lld rows)\n",
            conversations, a.median * 1e3, a.min * 1e3, static_cast<long long>(agedRows));
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int largest = argc > 1 ? std::atoi(argv[1]) : 100'000;
    const int messages = argc > 2 ? std::atoi(argv[2]) : 50;
    tavik::test::TempHome home;  // nothing the model writes lands in the real home

    std::vector<InboxBenchSize> sizes;
    for (const int n : {largest / 100, largest / 10}) {
        InboxBenchWorkspace ws(n);
        sizes.push_back(inboxBenchMessages(ws, n, messages, false));
    }
    InboxBenchWorkspace ws(largest);
    inboxBenchBuild(ws, 5);
    sizes.push_back(inboxBenchMessages(ws, largest, messages, true));

    const auto& small = sizes.front();
    const auto& large = sizes.back();
    std::printf("B ratio %d / %d conv  (median) %.2f  (min) %.2f   aim <= 2, under 2 ms\n", large.conversations,
                small.conversations, large.publish.median / small.publish.median,
                large.publish.min / small.publish.min);
    return 0;
}
