#pragma once
// How many frames per second the main window draws, for the performance
// panel. It counts the ticks of a display link bound to the window's root
// view over half-second windows, and counts every frame since launch. It
// runs only while read: each wake() keeps it alive, and a tick more than
// 2.5 s after the last wake() stops the link, so an unread meter costs nothing.
#include "core/util/clock.h"
#include "core/util/frame_link.h"

#include <memory>

namespace tavik {

class WindowFrameMeter {
public:
    static constexpr double idleStop = 2.5;
    static constexpr double window = 0.5;

    explicit WindowFrameMeter(const Clock& clock = Clock::system());
    ~WindowFrameMeter();

    // The process-wide meter, created on first use.
    static WindowFrameMeter& shared();

    void attach(std::shared_ptr<FrameLinkHost> host);
    // Marks a read; starts the link when stopped and a host is attached.
    void wake();
    void stop();

    double fps() const { return fps_; }
    long long framesDrawn() const { return framesDrawn_; }
    bool running() const { return link_ != nullptr; }

private:
    double now() const;
    void tick();

    const Clock& clock_;
    std::unique_ptr<FrameLink> link_;
    std::shared_ptr<FrameLinkHost> host_;
    double windowStart_ = 0;
    long long windowFrames_ = 0;
    double lastRead_ = 0;
    double fps_ = 0;
    long long framesDrawn_ = 0;
};

}  // namespace tavik
