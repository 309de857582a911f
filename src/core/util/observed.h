#pragma once
// One observed property of a main-thread model: setting a value equal to the
// one held stores nothing and tells nobody; a different value is stored and
// then every listener is told, in the order they subscribed. Views subscribe to
// exactly the properties they draw.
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
        if (value == value_) return false;
        value_ = std::move(value);
        listeners_.notify(value_);
        return true;
    }
    Observed& operator=(T value) {
        set(std::move(value));
        return *this;
    }

    [[nodiscard]] Subscription observe(std::function<void(const T&)> changed) const {
        return listeners_.add(std::move(changed));
    }

private:
    T value_{};
    mutable Subscribers<const T&> listeners_;
};

}  // namespace tavik
