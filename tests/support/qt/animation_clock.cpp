#include "support/qt/animation_clock.h"

#include <QAbstractAnimation>
#include <QApplication>

#include <algorithm>

namespace tavik::test {
namespace {

class ManualAnimationDriver : public QAnimationDriver {
public:
    qint64 elapsed() const override { return now_; }

    void step(int ms) {
        now_ += ms;
        advance();
    }

private:
    qint64 now_ = 0;
};

ManualAnimationDriver* driver = nullptr;

}  // namespace

void installAnimationClock() {
    if (driver) return;
    driver = new ManualAnimationDriver;  // lives as long as the process
    driver->install();
}

void advanceAnimations(int ms) {
    constexpr int kFrame = 8;
    for (int done = 0; done < ms;) {
        const int step = std::min(kFrame, ms - done);
        QApplication::processEvents(QEventLoop::AllEvents);
        if (driver) driver->step(step);
        done += step;
    }
    QApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace tavik::test
