#pragma once
// The one clock every reply-window countdown reads, so a phrase and the rings
// shown beside it always agree and all move on the same tick. `now` changes
// only when `tick` runs (every 30 s on the program's main-thread timer, which
// the Qt layer drives) and tells its listeners only when it really moved.
// Main thread only.
#include "core/util/observed.h"

namespace tavik {

class Clock;

class WindowClock {
public:
    static constexpr double kIntervalSeconds = 30;
    static constexpr double kToleranceSeconds = 5;

    // Made on first use, its `now` read from the clock at that moment.
    static WindowClock& shared();

    const Observed<double>& now() const { return now_; }

    // Reads the clock into `now`.
    void tick();

    // Tests: the clock to read (nullptr: the system's); `now` follows at once.
    void useClock(const Clock* clock);

    WindowClock(const WindowClock&) = delete;
    WindowClock& operator=(const WindowClock&) = delete;

private:
    WindowClock();

    const Clock* clock_;
    Observed<double> now_;
};

}  // namespace tavik
