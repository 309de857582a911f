// Switching conversations in the inbox world. Six recent conversations stay
// built, each with its lead panel, so going back to one only flips which is
// visible:
// - ours: selecting another of the six kept conversations, until its two
//   cards have painted again;
// - the floor it is set against: the same selection after a memory signal
//   has left only the selection built, so the world builds the conversation
//   and its lead panel afresh, shows them and paints;
// - the ratio floor / ours (aim: at least 5, and ours under one 16.7 ms
//   frame), once until painted and once before painting (the flip against
//   the build alone), and the memory the six mounted conversations hold.
// Rounds alternate which goes first.
// Run by hand, offscreen, from a Release build:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_inbox_world_bench [conversations]
#include "bench_ratio.h"
#include "core/shell/memory_valve.h"
#include "core/shell/room_gate.h"
#include "core/shell/row_heights.h"
#include "core/util/delay_scheduler.h"
#include "inbox_workspace.h"
#include "ui/design/qt_main_thread.h"
#include "ui/shell/inbox_world.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr double kNow = 1'800'000'000.0;
constexpr int kRounds = 12;

// Resident memory of the process, in kB.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tavik::QtMainThread::install();
    const int conversations = argc > 1 ? std::atoi(argv[1]) : 2000;
    tavik::bench::InboxWorkspace workspace(conversations, 4, kNow);
    if (!workspace.written) return 1;
    tavik::InboxModel& model = *workspace.model;
    tavik::bench::runUntil([&] { return model.hasLoadedRows() && !model.busy(); });

    tavik::Subscribers<> notices;
    auto relay = model.observe([&] { notices.notify(); });
    auto gate = tavik::RoomGate::make(notices, true);
    tavik::InboxWorld::Env env;
    env.inboxChanges = &notices;
    env.db = &workspace.db;
    env.list.shownAndActive = [] { return true; };
    // Timers stand still: no pre-fill changes the six kept between rounds.
    tavik::ManualDelayScheduler timers;
    env.scheduler = &timers;
    tavik::RowHeights heights;
    tavik::MemoryValve valve{[] { return nullptr; }, heights};
    env.valve = &valve;
    tavik::InboxWorld world(model, gate, true, std::move(env));
    world.resize(1200, 820);
    world.show();
    tavik::bench::runUntil([&] { return !model.busy(); });
    QCoreApplication::processEvents();

    std::vector<std::string> keys;
    for (std::size_t i = 0; i < 6 && i < model.rows().size(); ++i) keys.push_back(model.rows()[i]->id);
    const long before = residentKb();
    for (const std::string& key : keys) {
        model.setSelectedId(key);
        world.repaint();
        tavik::bench::runUntil([&] { return !model.busy(); });
    }
    QCoreApplication::processEvents();
    const long after = residentKb();
    std::printf("conversations: %zu listed; mounted: %zu\n", model.rows().size(), world.mountedKeys().size());
    std::printf("six mounted conversations with their panels: %ld kB resident\n", after - before);

    // Both sides paint the two cards they change; the list's own repaint for
    // the moved selection is the same either way.
    bool paint = true;
    const auto paintCards = [&] {
        if (!paint) return;
        world.conversationCard()->repaint();
        world.panelColumn()->repaint();
    };
    std::size_t next = 0;
    const auto ours = [&] {
        next = (next + 1) % keys.size();
        const auto start = tavik::bench::BenchClock::now();
        model.setSelectedId(keys[next]);
        paintCards();
        const double took = tavik::bench::msSince(start);
        tavik::bench::runUntil([&] { return !model.busy(); });
        world.repaint();
        QCoreApplication::processEvents();
        return took;
    };
    // A memory signal leaves only the selection built, so the next selection
    // builds its conversation and panel afresh; the six are kept again after.
    const auto floor = [&] {
        valve.release("warning");
        QCoreApplication::processEvents();
        next = (next + 1) % keys.size();
        const auto start = tavik::bench::BenchClock::now();
        model.setSelectedId(keys[next]);
        paintCards();
        const double took = tavik::bench::msSince(start);
        tavik::bench::runUntil([&] { return !model.busy(); });
        for (std::size_t j = 1; j <= keys.size(); ++j) model.setSelectedId(keys[(next + j) % keys.size()]);
        world.repaint();
        QCoreApplication::processEvents();
        return took;
    };
    const auto print = [](const char* what, const std::vector<double>& kept, const std::vector<double>& fresh) {
        const auto a = tavik::bench::spread(kept);
        const auto b = tavik::bench::spread(fresh);
        std::printf(
            "%s: switch to a kept conversation min %.2f ms, median %.2f ms; build a fresh one min %.2f ms, "
            "median %.2f ms; ratio fresh / kept min %.2f, median %.2f (aim: at least 5, kept under 16.7 ms)\n",
            what, a.min, a.median, b.min, b.median, b.min / a.min, b.median / a.median);
    };
    paint = true;
    const auto [oursTimes, floorTimes] = tavik::bench::alternate(kRounds, ours, floor);
    print("until painted", oursTimes, floorTimes);
    // The same without the paint both share: the flip against the build.
    paint = false;
    const auto [flipTimes, buildTimes] = tavik::bench::alternate(kRounds, ours, floor);
    print("before painting", flipTimes, buildTimes);
    return 0;
}
