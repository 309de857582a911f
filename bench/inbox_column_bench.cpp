// The conversation column at agency scale, 100,000 conversations from the
// inbox fixture in the recycling table:
// - one new inbound message, from the model's publish until the table has
//   painted its visible rows again, against painting the same visible rows
//   with nothing changed (aim: ratio at most 1.5, and under one 16.7 ms
//   frame). Rounds alternate which goes first; ratios are median over median
//   and min over min.
// - a stall probe: a 1 ms main-thread timer notes the longest gap between
//   its ticks while the minute's full reload runs, and while a burst of 100
//   inbound messages arrives from another thread (aim: no gap over a frame).
// Run by hand, offscreen, from a Release build:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_inbox_column_bench [conversations]
#include "bench_ratio.h"
#include "core/store/demo_seed.h"
#include "core/util/main_thread.h"
#include "inbox_workspace.h"
#include "ui/design/qt_main_thread.h"
#include "ui/messaging/inbox_table.h"
#include "ui/messaging/thread_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kNow = 1'800'000'000.0;
constexpr int kRounds = 9;

bool inbound(tavik::TavikDB& db, const std::string& thread, const std::string& id, double at) {
    return db.apply("messages", id, "insert", tavik::TavikDB::defaultActor(), [&](sqlite3* h) {
        return tavik::DemoSeed::exec(h,
                                     "INSERT INTO messages (id, thread_id, direction, kind, body, sent_at, updated_at) "
                                     "VALUES (?,?,'in','text',?,?,?)",
                                     {id, thread, "is this still available? " + id, at, at}) &&
               tavik::DemoSeed::exec(h,
                                     "UPDATE threads SET last_message_at = ?, last_inbound_at = ?, "
                                     "unread = unread + 1, updated_at = ? WHERE id = ?",
                                     {at, at, at, thread});
    });
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Posted work reaches the views through Qt's queue, as in the program, so
    // the probe's timer runs between results.
    tavik::QtMainThread::install();
    const int conversations = argc > 1 ? std::atoi(argv[1]) : 100'000;
    tavik::bench::InboxWorkspace workspace(conversations, 2, kNow);
    if (!workspace.written) return 1;
    tavik::InboxModel& model = *workspace.model;
    tavik::TavikDB& db = workspace.db;
    tavik::bench::runUntil([&] { return model.hasLoadedRows() && !model.busy(); });

    tavik::Subscribers<> notices;
    auto relay = model.observe([&] { notices.notify(); });
    tavik::ThreadList::Env env;
    env.shownAndActive = [] { return true; };
    tavik::ThreadList list(model, notices, std::move(env));
    list.resize(420, 900);
    list.show();
    tavik::bench::runUntil([&] { return !model.busy(); });
    QCoreApplication::processEvents();
    tavik::InboxTable* table = list.table();
    if (!table) {
        std::fprintf(stderr, "the list did not take the table\n");
        return 1;
    }
    std::printf("rows: %zu, table lines: %zu\n", model.rows().size(), table->lines().size());

    // The model tells us when its publish starts; the clock runs from there.
    Steady::time_point published{};
    bool listening = false;
    auto publishes = model.observe([&] {
        if (listening && published == Steady::time_point{}) published = Steady::now();
    });
    int counter = 0;
    const auto ours = [&] {
        const std::string thread = model.rows()[std::size_t(3 + counter % 5)]->threadId;
        const auto refreshes = table->refreshes() + table->resets();
        published = {};
        listening = true;
        ++counter;
        inbound(db, thread, "bench-" + std::to_string(counter), kNow + counter);
        tavik::bench::runUntil([&] { return published != Steady::time_point{}; });
        const auto painted = table->paintedRows();
        tavik::bench::runUntil(
            [&] { return table->refreshes() + table->resets() > refreshes && table->paintedRows() > painted; });
        listening = false;
        const double took = std::chrono::duration<double>(Steady::now() - published).count();
        tavik::bench::runUntil([&] { return !model.busy(); });
        return took;
    };
    const auto floor = [&] {
        const auto painted = table->paintedRows();
        const auto start = Steady::now();
        table->viewport()->update();
        tavik::bench::runUntil([&] { return table->paintedRows() > painted; });
        return std::chrono::duration<double>(Steady::now() - start).count();
    };
    const auto [oursTimes, floorTimes] = tavik::bench::alternate(kRounds, ours, floor);
    const auto oursSpread = tavik::bench::spread(oursTimes);
    const auto floorSpread = tavik::bench::spread(floorTimes);
    const double oursMin = oursSpread.min;
    const double floorMin = floorSpread.min;
    std::printf("new message, publish to painted rows: min %.2f ms, median %.2f ms\n", oursMin * 1e3,
                oursSpread.median * 1e3);
    std::printf("visible rows painted, no change: min %.2f ms, median %.2f ms\n", floorMin * 1e3,
                floorSpread.median * 1e3);
    std::printf("ratio: min %.3f, median %.3f (aim: at most 1.5)\n", oursMin / floorMin,
                oursSpread.median / floorSpread.median);

    // The stall probe.
    QElapsedTimer since;
    double longest = 0;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    const auto probeDuring = [&](auto work) {
        longest = 0;
        since.start();
        probe.start();
        work();
        probe.stop();
        return longest;
    };
    const double minuteStall = probeDuring([&] {
        model.reload(false);
        tavik::bench::runUntil([&] { return !model.busy(); });
    });
    const double fullStall = probeDuring([&] {
        model.reloadAll();
        tavik::bench::runUntil([&] { return !model.busy(); });
    });
    const double burstStall = probeDuring([&] {
        std::vector<std::string> threads;
        for (std::size_t i = 0; i < 100 && i < model.rows().size(); ++i)
            threads.push_back(model.rows()[i * 37 % model.rows().size()]->threadId);
        std::atomic<bool> written{false};
        std::thread writer([&] {
            for (std::size_t i = 0; i < threads.size(); ++i)
                inbound(db, threads[i], "burst-" + std::to_string(i), kNow + 1000 + double(i));
            written = true;
        });
        tavik::bench::runUntil([&] { return written.load(); });
        writer.join();
        tavik::bench::runUntil([&] { return !model.busy(); });
    });
    std::printf(
        "longest main-thread gap: the minute's reload %.2f ms, a full load %.2f ms, 100 inbound messages "
        "%.2f ms (aim: under 16.7)\n",
        minuteStall, fullStall, burstStall);
    return 0;
}
