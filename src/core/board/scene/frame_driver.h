#pragma once
// Paces the board canvas. The driver holds a display link of the board view
// only while something on the board moves: the view sets the activity flags
// as animations start and end and calls evaluate(); the driver calls the
// view's frame tick once per link callback while any flag holds and parks
// (drops) the link at the end of the first frame that finds none, so an idle
// board costs no frames. Every wake runs at least `warmFrames` frames.
//
// It also keeps frame statistics for diagnostics: the intervals between link
// callbacks and the render durations in two fixed rings (guarded by a lock
// so a reader on another thread sees them whole), and the gaps between
// painted frames.
//
// Everything but the rings is main-thread state.
#include "core/util/clock.h"
#include "core/util/frame_link.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tavik {

class FrameDriver final {
public:
    static constexpr int warmFrames = 3;
    static constexpr int ringSize = 240;
    // The board's animation figures that are given per tick were tuned at
    // this many ticks a second; frames here follow the display, so a figure
    // per tick becomes one per second (perSecond) or is scaled by the ticks
    // a frame spans (ticks()).
    static constexpr double referenceHz = 120;
    // A painted frame advances animations by at most this much, so a stall
    // does not make them jump.
    static constexpr double maxFrameSeconds = 0.1;

    struct Ring {
        std::array<double, ringSize> values{};
        int count = 0;  // valid entries, at most ringSize
        int head = 0;   // next write position
    };

    FrameDriver(std::weak_ptr<FrameLinkHost> host, std::function<void()> onStep, const Clock& clock = Clock::system());
    ~FrameDriver();
    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // Activity flags, written by the view; call evaluate() after a change.
    bool continuous = false;
    int oneShotFrames = 0;  // further frames to run even when no flag holds
    bool springActive = false;
    bool fxActive = false;
    bool analysisActive = false;
    bool interacting = false;
    bool boardLive = false;
    bool covered = false;  // overrides every other flag and parks

    // Binds the driver to its host, parked. Does nothing when already started
    // or when the host is gone.
    void start();
    // Parks or runs according to the flags.
    void evaluate();
    // Parks (true: the link is invalidated) or wakes (false: a new link is
    // made; at least `warmFrames` frames follow).
    void setPaused(bool paused);
    // One link callback.
    void step();
    // Appends one render duration in milliseconds.
    void recordRender(double ms);

    // Some flag holds (or one-shot frames remain) and the board is not covered.
    bool active() const;
    bool started() const { return started_; }
    bool isPaused() const { return isPausedState_; }
    bool hasLink() const { return link_ != nullptr; }

    int wakeCount() const { return wakeCount_; }
    long long framesDrawn() const { return framesDrawn_; }
    double worstGapMs() const { return worstGapMs_; }
    int gapsOver16() const { return gapsOver16_; }
    int gapsOver33() const { return gapsOver33_; }
    // Total time spent parked, in seconds.
    double pausedSeconds() const { return pausedSeconds_; }
    // Seconds on the driver's clock; 0 when unset.
    double startStamp() const { return seconds(startStamp_); }
    double lastPaintStamp() const { return seconds(lastPaintStamp_); }

    // Copies of the rings, taken under the lock (any thread).
    Ring intervals() const;
    Ring renderMs() const;

    // The time the frame being ticked advances animations by: the time since
    // the previous painted frame (at most maxFrameSeconds), or one reference
    // tick for the first frame after a wake.
    double frameSeconds() const { return frameSeconds_; }
    // How many reference ticks this frame spans: multiply a per-tick step by
    // it, raise a per-tick decay factor to its power.
    double ticks() const { return frameSeconds_ * referenceHz; }
    static constexpr double perSecond(double perTick) { return perTick * referenceHz; }

private:
    using Stamp = std::chrono::steady_clock::time_point;

    Stamp now() const { return clock_.steady(); }
    static double seconds(Stamp s);
    static double elapsedMs(Stamp from, Stamp to);
    static void push(Ring& ring, double value);
    void linkTo(bool running);
    void dropRetired();

    std::weak_ptr<FrameLinkHost> host_;
    std::function<void()> onStep_;
    const Clock& clock_;

    bool started_ = false;
    std::unique_ptr<FrameLink> link_;
    // Links invalidated during a callback; destroyed outside one.
    std::vector<std::unique_ptr<FrameLink>> retired_;
    unsigned long long linkGeneration_ = 0;
    int stepDepth_ = 0;

    int wakeCount_ = 0;
    mutable std::mutex lock_;
    Ring intervals_;
    Ring renderMs_;

    Stamp lastStamp_{};
    Stamp lastPaintStamp_{};  // unset after a park
    double worstGapMs_ = 0;
    int gapsOver16_ = 0;
    int gapsOver33_ = 0;
    Stamp startStamp_;
    double pausedSeconds_ = 0;
    Stamp pauseStart_{};
    bool isPausedState_ = true;
    bool justWoke_ = false;
    long long framesDrawn_ = 0;
    double frameSeconds_ = 1.0 / referenceHz;
};

}  // namespace tavik
