#pragma once
// Delayed work on the GUI thread through Qt's precise timers; pending work
// is dropped when the scheduler goes away.
#include "core/util/delay_scheduler.h"

#include <QObject>

namespace tavik {

class QtDelayScheduler final : public QObject, public DelayScheduler {
public:
    explicit QtDelayScheduler(QObject* parent = nullptr) : QObject(parent) {}
    void after(double seconds, std::function<void()> work) override;
    double now() const override;
};

}  // namespace tavik
