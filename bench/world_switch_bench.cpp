// World switching: from choosing a world that is built but parked to the
// first painted frame of that world, against repainting a world that is
// already shown, measured side by side in this run. A switch should cost
// about one repaint: nothing is built, only shown and hidden. The figure is
// the ratio of the two medians. Offscreen unless QT_QPA_PLATFORM says
// otherwise.
#include "core/shell/shell_model.h"
#include "ui/design/design_resources.h"
#include "ui/design/qt_delay_scheduler.h"
#include "ui/shell/os_resident_layout.h"
#include "ui/shell/os_room.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Notes the first paint of the widget it watches after being armed.
struct PaintProbe : QObject {
    bool armed = false;
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (armed && e->type() == QEvent::Paint) {
            painted = true;
            armed = false;
        }
        return QObject::eventFilter(watched, e);
    }
};

// Milliseconds from `start()` until the probe sees a paint.
double timeToPaint(PaintProbe& probe, const std::function<void()>& start) {
    probe.painted = false;
    probe.armed = true;
    QElapsedTimer timer;
    timer.start();
    start();
    while (!probe.painted && timer.elapsed() < 2000) QApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavik::ensureDesignResources();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 41;

    tavik::ShellModel model("inbox");
    model.offeredWorlds = [] {
        const auto& all = tavik::OSWorld::navigationOrder();
        return std::vector<tavik::OSWorld>(all.begin(), all.end());
    };
    tavik::QtDelayScheduler scheduler;
    tavik::OSRoom::Options options;
    options.usageNotice = false;
    tavik::OSRoom room(model, scheduler, options);
    room.resize(1440, 900);
    room.show();
    auto settle = [] {
        for (int i = 0; i < 20; ++i) QApplication::processEvents();
    };
    settle();
    // Both worlds built, then parked in turn.
    for (const char* key : {"team", "pipeline", "team"}) {
        room.routing().select(key);
        settle();
    }

    PaintProbe teamProbe, pipelineProbe;
    room.slot(tavik::OSWorld::team)->content()->installEventFilter(&teamProbe);
    room.slot(tavik::OSWorld::pipeline)->content()->installEventFilter(&pipelineProbe);
    std::vector<double> switches, repaints;
    for (int i = 0; i < runs + 1; ++i) {
        const double there = timeToPaint(pipelineProbe, [&] { room.routing().select("pipeline"); });
        settle();
        const double back = timeToPaint(teamProbe, [&] { room.routing().select("team"); });
        settle();
        const double repaint = timeToPaint(teamProbe, [&] { room.slot(tavik::OSWorld::team)->content()->update(); });
        settle();
        if (i == 0) continue;  // warms caches: not counted
        switches.push_back(there);
        switches.push_back(back);
        repaints.push_back(repaint);
    }
    const double s = median(switches), r = median(repaints);
    std::printf("world switch to first frame: %.2f ms, repaint of the shown world %.2f ms, ratio %.2f (median of %d)\n",
                s, r, s / r, runs);
    return 0;
}
