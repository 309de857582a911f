#pragma once
// Injected time: timers, debounces and timeouts read a Clock so tests can run
// them in virtual time.
#include "core/util/subscription.h"

#include <atomic>
#include <chrono>
#include <functional>

namespace tavik {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock seconds since 1970 with fraction.
    virtual double now() const = 0;
    // Monotonic time for measuring intervals.
    virtual std::chrono::steady_clock::time_point steady() const = 0;

    // Whether time moves only when told to (a test's clock). Such a clock
    // tells `onMove` listeners after each move, so whoever waits for a time
    // on it waits for that call instead of for real time to pass.
    virtual bool isManual() const { return false; }
    // Called on the mover's thread after each move while the subscription
    // lasts; real time never calls it.
    [[nodiscard]] virtual Subscription onMove(std::function<void()> /*moved*/) const { return {}; }

    static Clock& system();
};

class SystemClock final : public Clock {
public:
    double now() const override;
    std::chrono::steady_clock::time_point steady() const override { return std::chrono::steady_clock::now(); }
};

// A clock that only moves when told. Moving it runs the work that waits on
// it (a serial queue's delayed work, for one) before `advance` returns, in
// the sense that the work is queued by then.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
    double now() const override { return now_.load(); }
    std::chrono::steady_clock::time_point steady() const override {
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(now())));
    }
    bool isManual() const override { return true; }
    [[nodiscard]] Subscription onMove(std::function<void()> moved) const override {
        return moved_.add(std::move(moved));
    }
    void advance(double seconds) {
        double was = now_.load();
        while (!now_.compare_exchange_weak(was, was + seconds)) {}
        moved_.notify();
    }
    void set(double seconds) {
        now_.store(seconds);
        moved_.notify();
    }

private:
    std::atomic<double> now_;
    mutable Subscribers<> moved_;
};

}  // namespace tavik
