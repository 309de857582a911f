#pragma once
// When the user last scrolled, last moved or dragged the pointer, and when the
// board canvas last moved its camera, and from those times whether the user
// is busy right now. Row hover stays off under a pointer that is only passing
// by during a scroll or a camera move, and preparatory work waits while the
// user is busy. Times are seconds of a monotonic clock and start at 0, so
// nothing counts as recent right after launch. Main thread only.
#include "core/util/clock.h"

namespace tavik {

class ScrollActivity {
public:
    static constexpr double kScrollWindow = 0.12;
    static constexpr double kCameraWindow = 0.12;
    static constexpr double kPointerWindow = 0.6;

    explicit ScrollActivity(const Clock& clock);
    ScrollActivity(const ScrollActivity&) = delete;
    ScrollActivity& operator=(const ScrollActivity&) = delete;

    // The process's activity, on the system's monotonic clock.
    static ScrollActivity& shared();

    // Stamps. Each only reads the clock and stores one value: the pointer
    // stamp runs for every pointer move of the program.
    void moved();         // a scroll-wheel event
    void pointerMoved();  // a pointer move or a left-button drag
    void cameraMoved();   // the board canvas moved its camera

    // Each reads the clock afresh.
    bool isScrolling() const;
    bool isCameraMoving() const;
    bool isBusy() const;
    // `over`: whether the pointer is over the row.
    bool allowHover(bool over) const;

    double lastScroll() const { return lastScroll_; }
    double lastPointer() const { return lastPointer_; }
    double lastCamera() const { return lastCamera_; }
    // The clock's monotonic reading, in seconds.
    double now() const;

private:
    const Clock& clock_;
    double lastScroll_ = 0;
    double lastPointer_ = 0;
    double lastCamera_ = 0;
};

}  // namespace tavik
