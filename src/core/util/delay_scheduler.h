#pragma once
// Work run a little later on the thread that owns the views. The program uses
// the Qt timer form; tests use ManualDelayScheduler and move time themselves.
#include <functional>
#include <memory>
#include <vector>

namespace tavik {

class DelayScheduler {
public:
    virtual ~DelayScheduler() = default;
    virtual void after(double seconds, std::function<void()> work) = 0;
    // Monotonic seconds on the scheduler's own time line (virtual in tests).
    virtual double now() const = 0;
};

// Runs scheduled work when told that time has passed, in time order (and in
// the order it was scheduled for equal times).
class ManualDelayScheduler final : public DelayScheduler {
public:
    void after(double seconds, std::function<void()> work) override;
    // Moves time forward by `seconds`, running everything that falls due,
    // including work scheduled while advancing.
    void advance(double seconds);
    double now() const override { return now_; }
    size_t pending() const { return queue_.size(); }

private:
    struct Item {
        double at;
        unsigned long long order;
        std::function<void()> work;
    };
    std::vector<Item> queue_;
    double now_ = 0;
    unsigned long long counter_ = 0;
};

}  // namespace tavik
