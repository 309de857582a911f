#pragma once
// A value shared between threads, reachable only while its lock is held.
#include <mutex>
#include <utility>

namespace tavik {

template <typename T>
class Locked {
public:
    Locked() = default;
    explicit Locked(T value) : value_(std::move(value)) {}

    template <typename F>
    auto mutate(F&& f) {
        std::lock_guard lock(mutex_);
        return f(value_);
    }
    template <typename F>
    auto mutate(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(value_);
    }
    T get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};

}  // namespace tavik
