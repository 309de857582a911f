#include "ui/design/window_frame_meter.h"

#include <chrono>

namespace tavik {

WindowFrameMeter::WindowFrameMeter(const Clock& clock) : clock_(clock) {}

WindowFrameMeter::~WindowFrameMeter() {
    if (link_) link_->invalidate();
}

WindowFrameMeter& WindowFrameMeter::shared() {
    static WindowFrameMeter meter;
    return meter;
}

double WindowFrameMeter::now() const {
    return std::chrono::duration<double>(clock_.steady().time_since_epoch()).count();
}

void WindowFrameMeter::attach(std::shared_ptr<FrameLinkHost> host) { host_ = std::move(host); }

void WindowFrameMeter::wake() {
    lastRead_ = now();
    if (link_ || !host_) return;
    windowStart_ = now();
    windowFrames_ = 0;
    link_ = host_->makeLink([this] { tick(); });
}

void WindowFrameMeter::tick() {
    if (!link_) return;  // a tick already queued when the link stopped
    const double t = now();
    ++windowFrames_;
    ++framesDrawn_;
    if (t - windowStart_ >= window) {
        fps_ = double(windowFrames_) / (t - windowStart_);
        windowStart_ = t;
        windowFrames_ = 0;
    }
    if (t - lastRead_ > idleStop) stop();
}

void WindowFrameMeter::stop() {
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
    fps_ = 0;
}

}  // namespace tavik
