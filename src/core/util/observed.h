#pragma once
// One observed property of a main-thread model: setting a value equal to the
// one held stores nothing and tells nobody; a different value is stored and
// then every listener is told, in the order they subscribed. Views subscribe to
// exactly the properties they draw.
//
// The owning model may give a property one change observer of its own (a rule
// such as "fall back to an allowed value"): it runs after every set, equal or
// not, with the value held before, and before any listener hears. Listeners
// then hear once, and only when the value the set ends on differs from the one
// they last heard, so a rule that replaces the value shows them the
// replacement alone. Sets made from inside the observer run it again.
#include "core/util/subscription.h"

#include <functional>
#include <utility>

namespace tavik {

template <typename T>
class Observed {
public:
    Observed() = default;
    explicit Observed(T initial) : value_(std::move(initial)) {}
    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }

    // Answers whether the value changed (and listeners were told).
    bool set(T value) {
        if (!observer_) {
            if (value == value_) return false;
            value_ = std::move(value);
            listeners_.notify(value_);
            return true;
        }
        const bool changed = !(value == value_);
        T previous = changed ? std::exchange(value_, std::move(value)) : value_;
        if (observing_) {
            observer_(previous);
            return changed;
        }
        observing_ = true;
        try {
            observer_(previous);
        } catch (...) {
            observing_ = false;
            throw;
        }
        observing_ = false;
        if (!(value_ == previous)) listeners_.notify(value_);
        return changed;
    }
    Observed& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    [[nodiscard]] Subscription observe(std::function<void(const T&)> changed) const {
        return listeners_.add(std::move(changed));
    }

    void setChangeObserver(std::function<void(const T& previous)> observer) { observer_ = std::move(observer); }

private:
    T value_{};
    std::function<void(const T&)> observer_;
    bool observing_ = false;
    mutable Subscribers<const T&> listeners_;
};

}  // namespace tavik
