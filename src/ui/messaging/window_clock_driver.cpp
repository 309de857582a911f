#include "ui/messaging/window_clock_driver.h"

#include "core/messaging/window_clock.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <cmath>

namespace tavik {

namespace {

QPointer<QTimer>& windowClockTimer() {
    static QPointer<QTimer> timer;
    return timer;
}

}  // namespace

void WindowClockDriver::start() {
    auto* app = QCoreApplication::instance();
    if (!app || windowClockTimer()) return;
    // Owned by the application: deleted with it even when it never quits
    // through its event loop.
    auto* timer = new QTimer(app);
    timer->setTimerType(Qt::CoarseTimer);
    timer->setInterval(static_cast<int>(std::lround(WindowClock::kIntervalSeconds * 1000)));
    QObject::connect(timer, &QTimer::timeout, timer, [] { WindowClock::shared().tick(); });
    QObject::connect(app, &QCoreApplication::aboutToQuit, timer, [] { WindowClockDriver::stop(); });
    windowClockTimer() = timer;
    timer->start();
}

void WindowClockDriver::stop() {
    if (QTimer* timer = windowClockTimer()) {
        timer->stop();
        windowClockTimer() = nullptr;
        timer->deleteLater();
    }
}

bool WindowClockDriver::running() {
    const QTimer* timer = windowClockTimer();
    return timer && timer->isActive();
}

}  // namespace tavik
