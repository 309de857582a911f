#pragma once
// Drives the shared reply-window clock: a coarse 30-second timer on the main
// thread (coarse timers may fire a little late, which is the clock's
// tolerance) that ticks `WindowClock::shared()`. The first ring or avatar
// starts it and it runs from then on; quitting stops it, and it goes with
// the application object at the latest, so it never outlives the event loop
// it fires on.
namespace tavik {

class WindowClockDriver {
public:
    // Idempotent; does nothing before the application object exists.
    static void start();
    static void stop();
    static bool running();
};

}  // namespace tavik
