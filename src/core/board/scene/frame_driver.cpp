#include "core/board/scene/frame_driver.h"

#include <algorithm>

namespace tavik {

FrameDriver::FrameDriver(std::weak_ptr<FrameLinkHost> host, std::function<void()> onStep, const Clock& clock)
    : host_(std::move(host)), onStep_(std::move(onStep)), clock_(clock), startStamp_(clock.steady()) {}

FrameDriver::~FrameDriver() {
    ++linkGeneration_;
    if (link_) link_->invalidate();
}

double FrameDriver::seconds(Stamp s) {
    if (s == Stamp{}) return 0;
    return std::chrono::duration<double>(s.time_since_epoch()).count();
}

// Whole microseconds: the clock's own rounding must not decide whether a
// gap of exactly a threshold counts.
double FrameDriver::elapsedMs(Stamp from, Stamp to) {
    return double(std::chrono::round<std::chrono::microseconds>(to - from).count()) / 1000.0;
}

void FrameDriver::push(Ring& ring, double value) {
    ring.values[size_t(ring.head)] = value;
    ring.head = (ring.head + 1) % ringSize;
    if (ring.count < ringSize) ++ring.count;
}

bool FrameDriver::active() const {
    if (covered) return false;
    return continuous || springActive || fxActive || analysisActive || interacting || boardLive || oneShotFrames > 0;
}

void FrameDriver::start() {
    if (started_ || host_.expired()) return;
    started_ = true;
    startStamp_ = now();
    setPaused(true);  // parked until evaluate() finds something to do
}

void FrameDriver::evaluate() {
    if (covered) {
        setPaused(true);
    } else if (continuous || springActive || fxActive || analysisActive || interacting || boardLive) {
        setPaused(false);
    } else {
        setPaused(oneShotFrames < 1);
    }
}

void FrameDriver::setPaused(bool paused) {
    if (!started_) return;
    if (stepDepth_ == 0) retired_.clear();
    if (paused == isPausedState_) {
        linkTo(!paused);
        return;
    }
    const Stamp t = now();
    if (!paused) {
        if (host_.expired()) return;  // nothing left to draw into: stay parked
        if (pauseStart_ != Stamp{}) pausedSeconds_ += std::chrono::duration<double>(t - pauseStart_).count();
        ++wakeCount_;
        oneShotFrames = std::max(oneShotFrames, warmFrames);
        isPausedState_ = false;
        justWoke_ = true;
    } else {
        pauseStart_ = t;
        isPausedState_ = true;
        lastPaintStamp_ = {};  // the first frame after the next wake records no gap
    }
    linkTo(!paused);
}

void FrameDriver::linkTo(bool running) {
    if (running) {
        if (link_) return;
        auto host = host_.lock();
        if (!host) return;
        const auto generation = ++linkGeneration_;
        link_ = host->makeLink([this, generation] {
            if (generation == linkGeneration_) step();  // ignore a tick queued before a park
        });
        return;
    }
    if (!link_) return;
    ++linkGeneration_;
    link_->invalidate();
    // Parking inside a callback must not destroy the link that is calling.
    if (stepDepth_ > 0) retired_.push_back(std::move(link_));
    link_.reset();
}

void FrameDriver::step() {
    struct Depth {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } inStep(stepDepth_);

    const Stamp ts = now();
    if (lastStamp_ != Stamp{} && !justWoke_) {
        std::lock_guard<std::mutex> guard(lock_);
        push(intervals_, elapsedMs(lastStamp_, ts));
    }
    justWoke_ = false;
    lastStamp_ = ts;

    if (!active()) {  // covered, or nothing moves
        setPaused(true);
        return;
    }
    if (oneShotFrames > 0) --oneShotFrames;

    const Stamp t = now();
    if (lastPaintStamp_ != Stamp{}) {
        const double gap = elapsedMs(lastPaintStamp_, t);
        worstGapMs_ = std::max(worstGapMs_, gap);
        if (gap > 16.7) ++gapsOver16_;
        if (gap > 33.4) ++gapsOver33_;
        frameSeconds_ = std::clamp(gap / 1000.0, 0.0, maxFrameSeconds);
    } else {
        frameSeconds_ = 1.0 / referenceHz;
    }
    lastPaintStamp_ = t;
    onStep_();
    ++framesDrawn_;

    // The tick may have ended the last animation: park in this same callback.
    if (!active()) setPaused(true);
}

void FrameDriver::recordRender(double ms) {
    std::lock_guard<std::mutex> guard(lock_);
    push(renderMs_, ms);
}

FrameDriver::Ring FrameDriver::intervals() const {
    std::lock_guard<std::mutex> guard(lock_);
    return intervals_;
}

FrameDriver::Ring FrameDriver::renderMs() const {
    std::lock_guard<std::mutex> guard(lock_);
    return renderMs_;
}

}  // namespace tavik
