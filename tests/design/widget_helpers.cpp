#include "widget_helpers.h"

#include "support/qt/animation_clock.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace tavik::test {

void pump(int ms) {
    // Animations move exactly `ms` on their own clock, frame by frame; timers
    // get at least as much real time, however late a busy machine runs them.
    // The two go in step, so a timer that starts an animation sees it move.
    constexpr int kFrame = 8;
    QElapsedTimer t;
    t.start();
    for (int done = 0; done < ms;) {
        const int step = std::min(kFrame, ms - done);
        advanceAnimations(step);
        done += step;
        while (t.elapsed() < done) {
            QApplication::processEvents(QEventLoop::AllEvents, 2);
            QThread::msleep(1);
        }
    }
    QApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace tavik::test
