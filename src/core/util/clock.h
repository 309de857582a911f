#pragma once
// Injected time: timers, debounces and timeouts read a Clock so tests can run
// them in virtual time.
#include <chrono>

namespace tavik {

class Clock {
public:
    virtual ~Clock() = default;
    // Wall-clock seconds since 1970 with fraction.
    virtual double now() const = 0;
    // Monotonic time for measuring intervals.
    virtual std::chrono::steady_clock::time_point steady() const = 0;

    static Clock& system();
};

class SystemClock final : public Clock {
public:
    double now() const override;
    std::chrono::steady_clock::time_point steady() const override { return std::chrono::steady_clock::now(); }
};

// A clock that only moves when told to.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 1'700'000'000.0) : now_(start) {}
    double now() const override { return now_; }
    std::chrono::steady_clock::time_point steady() const override {
        return std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(now_)));
    }
    void advance(double seconds) { now_ += seconds; }
    void set(double seconds) { now_ = seconds; }

private:
    double now_;
};

}  // namespace tavik
