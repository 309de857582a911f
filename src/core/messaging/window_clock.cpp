#include "core/messaging/window_clock.h"

#include "core/util/clock.h"

namespace tavik {

WindowClock::WindowClock() : clock_(&Clock::system()), now_(clock_->now()) {}

WindowClock& WindowClock::shared() {
    static WindowClock clock;
    return clock;
}

void WindowClock::tick() { now_.set(clock_->now()); }

void WindowClock::useClock(const Clock* clock) {
    clock_ = clock ? clock : &Clock::system();
    tick();
}

}  // namespace tavik
