#include "support/qt/animation_clock.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QVariantAnimation>

#include <algorithm>

namespace tavik::test {
namespace {

class ManualAnimationDriver : public QAnimationDriver {
public:
    // Qt reads its own wall clock while the driver is stopped and the
    // driver's time while it runs; a driver that never stops keeps every
    // animation, the first and the hundredth of a process, on manual time.
    void begin() { start(); }
    qint64 elapsed() const override { return now_; }

    void step(int ms) {
        now_ += ms;
        advance();
    }

protected:
    void stop() override {}

private:
    qint64 now_ = 0;
};

ManualAnimationDriver* driver = nullptr;

}  // namespace

void installAnimationClock() {
    // A fresh driver each time: Qt keeps per-driver bookkeeping of when it
    // last ticked, which must not carry over from one test to the next. Qt
    // takes one custom driver at a time, so the old one leaves first.
    if (driver) {
        driver->uninstall();
        delete driver;
    }
    driver = new ManualAnimationDriver;
    driver->install();
    if (!driver->isRunning()) driver->begin();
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

AnimationClockKeeper::AnimationClockKeeper() : ticking_(new QVariantAnimation) {
    ticking_->setStartValue(0.0);
    ticking_->setEndValue(1.0);
    ticking_->setDuration(1000);
    ticking_->setLoopCount(-1);
    ticking_->start();
    // Registered with Qt's timer now, not at the first step.
    QApplication::processEvents();
}

AnimationClockKeeper::~AnimationClockKeeper() { delete ticking_; }

}  // namespace tavik::test
