#include "ui/design/qt_delay_scheduler.h"

#include <QTimer>

#include <chrono>
#include <cmath>

namespace tavik {

void QtDelayScheduler::after(double seconds, std::function<void()> work) {
    const int ms = std::max(0, int(std::lround(seconds * 1000)));
    QTimer::singleShot(ms, Qt::PreciseTimer, this, std::move(work));
}

}  // namespace tavik

namespace tavik {

double QtDelayScheduler::now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace tavik
