#pragma once
// Turns the system's memory-pressure notices into one release of the
// program's droppable in-memory caches and an advance of `generation`, which
// the progressive row lists and other watchers compare: every change asks them
// to drop what they can rebuild. One valve serves the whole program
// (`shared`); launch calls `start` on it once. Main thread only.
#include "core/shell/memory_pressure_source.h"
#include "core/util/observed.h"
#include "core/util/subscription.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavik {

class RowHeights;

class MemoryValve {
public:
    using SourceFactory = std::function<std::unique_ptr<MemoryPressureSource>()>;
    using Releaser = std::function<void(const std::string& reason)>;

    // `makeSource` is asked once, by the first `start`; every release drops
    // `rowHeights`.
    MemoryValve(SourceFactory makeSource, RowHeights& rowHeights);
    MemoryValve(const MemoryValve&) = delete;
    MemoryValve& operator=(const MemoryValve&) = delete;
    ~MemoryValve();

    // The program's valve over the system's pressure source and the shared
    // row-height cache, made on first use.
    static MemoryValve& shared();

    // Installs the pressure source; a second call does nothing. The source
    // then lives as long as the valve.
    void start();
    bool started() const { return source_ != nullptr; }
    const MemoryPressureSource* source() const { return source_.get(); }

    // `reason`: "warning" or "critical". Drops the row heights, then runs
    // every releaser in the order they were added, then advances
    // `generation` by one.
    void release(const std::string& reason);

    // A cache that lets go of its memory on every release (the image cache,
    // for one), while the subscription lasts.
    [[nodiscard]] Subscription addReleaser(Releaser releaser);

    const Observed<std::int64_t>& generation() const { return generation_; }

private:
    SourceFactory makeSource_;
    RowHeights& rowHeights_;
    std::unique_ptr<MemoryPressureSource> source_;
    Subscribers<const std::string&> releasers_;
    Observed<std::int64_t> generation_{0};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavik
