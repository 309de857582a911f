// The inbox controls add no work of their own: at 100,000 conversations from
// the inbox fixture, toggling a condition of the filter panel ("Unread only")
// until the model has published and the panel has repainted, against the
// model's own rebuild from its snapshot for the same change, set on the model
// directly (aim: ratio at most 1.2). Rounds alternate which goes first, so
// both see the condition turned on and off and a busy machine weighs on both;
// ratios are median over median and min over min.
// Run by hand, offscreen, from a Release build:
//   QT_QPA_PLATFORM=offscreen build-bench/bench/bench_inbox_controls_bench [conversations]
#include "bench_ratio.h"
#include "core/messaging/inbox_filter_panel_model.h"
#include "core/messaging/inbox_presets.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "inbox_workspace.h"
#include "ui/messaging/filter_row.h"
#include "ui/messaging/inbox_filter_panel.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kNow = 1'800'000'000.0;
constexpr int kRounds = 8;

// Until the build the change asked for has come back and been published.
void settle(tavik::InboxModel& model) {
    int quiet = 0;
    while (quiet < 2) {
        const int ran = tavik::MainThread::drain();
        QCoreApplication::processEvents();
        if (ran == 0 && !model.busy()) {
            ++quiet;
            continue;
        }
        quiet = 0;
        if (ran == 0) std::this_thread::yield();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int conversations = argc > 1 ? std::atoi(argv[1]) : 100'000;
    tavik::bench::InboxWorkspace workspace(conversations, 4, kNow);
    if (!workspace.written) return 1;
    tavik::InboxModel& model = *workspace.model;
    tavik::TeamStore& team = workspace.team;
    tavik::Preferences prefs(workspace.home.path() / "prefs.json");
    tavik::InboxPresets presets(prefs);
    settle(model);
    std::printf("rows: %zu\n", model.rows().size());

    tavik::InboxFilterPanel panel(model, tavik::InboxFilterPanel::Env{team, presets, {}});
    panel.show();
    settle(model);
    tavik::FilterRow* unread = panel.quickRows().front();

    const auto ours = [&] {
        const auto start = Steady::now();
        unread->click();
        settle(model);
        panel.repaint();
        return std::chrono::duration<double>(Steady::now() - start).count();
    };
    const auto floor = [&] {
        const auto start = Steady::now();
        model.setFilter(
            tavik::InboxFilterPanelModel::flip(model.filter(), tavik::InboxFilterPanelModel::Quick::unread));
        settle(model);
        return std::chrono::duration<double>(Steady::now() - start).count();
    };
    const auto [oursTimes, floorTimes] = tavik::bench::alternate(kRounds, ours, floor);
    const auto oursSpread = tavik::bench::spread(oursTimes);
    const auto floorSpread = tavik::bench::spread(floorTimes);
    const double oursMin = oursSpread.min;
    const double floorMin = floorSpread.min;
    std::printf("panel toggle: min %.2f ms, median %.2f ms\n", oursMin * 1e3, oursSpread.median * 1e3);
    std::printf("model rebuild: min %.2f ms, median %.2f ms\n", floorMin * 1e3, floorSpread.median * 1e3);
    std::printf("ratio: min %.3f, median %.3f (aim: at most 1.2)\n", oursMin / floorMin,
                oursSpread.median / floorSpread.median);
    return 0;
}
