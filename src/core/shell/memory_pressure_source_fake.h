#pragma once
// A memory-pressure source for tests: notices arrive when the test fires
// them, on the test's own thread.
#include "core/shell/memory_pressure_source.h"

namespace tavik {

class FakeMemoryPressureSource final : public MemoryPressureSource {
public:
    void start(Handler handler) override {
        ++starts;
        handler_ = std::move(handler);
    }
    bool active() const override { return static_cast<bool>(handler_); }

    // Delivers one notice as the system would; nothing before `start`.
    void fire(bool warning, bool critical) const {
        if (handler_) handler_(MemoryPressureEvent{warning, critical});
    }

    int starts = 0;

private:
    Handler handler_;
};

}  // namespace tavik
