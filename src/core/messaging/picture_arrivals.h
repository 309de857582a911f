#pragma once
// The one signal that media files have landed on this machine: views that
// show stored pictures use `tick` as a refresh key and look for their files
// again when it moves. A burst of arrivals moves it once: bumps within
// `kCoalesceSeconds` of the first give one increase. Main thread only.
#include "core/util/observed.h"

#include <cstdint>

namespace tavik {

class DelayScheduler;

class PictureArrivals {
public:
    static constexpr double kCoalesceSeconds = 0.2;

    // Bumps wait on `scheduler` (the main thread's timers); without one each
    // bump moves the tick at once.
    explicit PictureArrivals(DelayScheduler* scheduler = nullptr) : scheduler_(scheduler) {}
    PictureArrivals(const PictureArrivals&) = delete;
    PictureArrivals& operator=(const PictureArrivals&) = delete;

    static PictureArrivals& shared();

    // The program's timers; nullptr before it installs them or after they go.
    void useScheduler(DelayScheduler* scheduler) {
        scheduler_ = scheduler;
        scheduled_ = false;  // a pending increase went with the old timers
    }

    const Observed<std::int64_t>& tick() const { return tick_; }

    // Asks for one increase of `tick`, `kCoalesceSeconds` from now unless one
    // is already pending.
    void bump();

private:
    DelayScheduler* scheduler_;
    Observed<std::int64_t> tick_{0};
    bool scheduled_ = false;
};

}  // namespace tavik
