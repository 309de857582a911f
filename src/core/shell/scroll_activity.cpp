#include "core/shell/scroll_activity.h"

namespace tavik {

ScrollActivity::ScrollActivity(const Clock& clock) : clock_(clock) {}

ScrollActivity& ScrollActivity::shared() {
    static ScrollActivity activity(Clock::system());
    return activity;
}

double ScrollActivity::now() const { return std::chrono::duration<double>(clock_.steady().time_since_epoch()).count(); }

void ScrollActivity::moved() { lastScroll_ = now(); }

void ScrollActivity::pointerMoved() { lastPointer_ = now(); }

void ScrollActivity::cameraMoved() { lastCamera_ = now(); }

bool ScrollActivity::isScrolling() const { return now() - lastScroll_ < kScrollWindow; }

bool ScrollActivity::isCameraMoving() const { return now() - lastCamera_ < kCameraWindow; }

bool ScrollActivity::isBusy() const { return isScrolling() || now() - lastPointer_ < kPointerWindow; }

bool ScrollActivity::allowHover(bool over) const {
    if (!over) return false;
    if (isScrolling() || isCameraMoving()) return false;
    return true;
}

}  // namespace tavik
