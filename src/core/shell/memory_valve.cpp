#include "core/shell/memory_valve.h"

#include "core/shell/row_heights.h"

namespace tavik {

MemoryValve::MemoryValve(SourceFactory makeSource, RowHeights& rowHeights)
    : makeSource_(std::move(makeSource)), rowHeights_(rowHeights) {}

MemoryValve::~MemoryValve() {
    *alive_ = false;
    source_.reset();
}

MemoryValve& MemoryValve::shared() {
    static MemoryValve valve([] { return makeSystemMemoryPressureSource(); }, RowHeights::shared());
    return valve;
}

void MemoryValve::start() {
    if (source_) return;
    source_ = makeSource_ ? makeSource_() : nullptr;
    if (!source_) return;
    // The handler holds the valve weakly: a notice that arrives after the
    // valve has gone does nothing.
    std::weak_ptr<bool> alive = alive_;
    source_->start([this, alive](const MemoryPressureEvent& event) {
        auto held = alive.lock();
        if (!held || !*held) return;
        // A notice that carries both levels is a critical one.
        release(event.critical ? "critical" : "warning");
    });
}

void MemoryValve::release(const std::string& reason) {
    rowHeights_.drop();
    releasers_.notify(reason);
    generation_.set(generation_.get() + 1);
}

Subscription MemoryValve::addReleaser(Releaser releaser) { return releasers_.add(std::move(releaser)); }

}  // namespace tavik
