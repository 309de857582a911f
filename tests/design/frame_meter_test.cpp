#include "ui/design/window_frame_meter.h"

#include "core/util/clock.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

// A display link that ticks when the test says so.
class FakeHost : public FrameLinkHost {
public:
    struct Link : FrameLink {
        explicit Link(FakeHost* h) : host(h) {}
        void invalidate() override { host->tick = nullptr; }
        FakeHost* host;
    };
    std::unique_ptr<FrameLink> makeLink(std::function<void()> t) override {
        ++made;
        tick = std::move(t);
        return std::make_unique<Link>(this);
    }
    std::function<void()> tick;
    int made = 0;
};

// Ticks at `hz` for `seconds`, moving the clock.
void run(ManualClock& clock, FakeHost& host, double hz, double seconds) {
    const int frames = int(seconds * hz + 0.5);
    for (int i = 0; i < frames && host.tick; ++i) {
        clock.advance(1.0 / hz);
        host.tick();
    }
}

TEST(FrameMeter, WakeWithoutHostOnlyMarksTheRead) {
    ManualClock clock;
    WindowFrameMeter meter(clock);
    meter.wake();
    EXPECT_FALSE(meter.running());
    EXPECT_EQ(meter.fps(), 0);
}

TEST(FrameMeter, AveragesHalfSecondWindows) {
    ManualClock clock;
    auto host = std::make_shared<FakeHost>();
    WindowFrameMeter meter(clock);
    meter.attach(host);
    meter.wake();
    ASSERT_TRUE(meter.running());
    run(clock, *host, 60, 0.4);
    EXPECT_EQ(meter.fps(), 0);  // no window completed yet
    run(clock, *host, 60, 0.2);
    EXPECT_NEAR(meter.fps(), 60, 0.5);
    EXPECT_EQ(meter.framesDrawn(), 36);
    // A late frame stretches the window: frames over real time.
    clock.advance(0.3);
    host->tick();
    EXPECT_NEAR(meter.fps(), 60, 60);  // still a number, never infinite
}

TEST(FrameMeter, StopsOnTheFirstTickAfterTwoAndAHalfSecondsUnread) {
    ManualClock clock;
    auto host = std::make_shared<FakeHost>();
    WindowFrameMeter meter(clock);
    meter.attach(host);
    meter.wake();
    // Reading every 0.5 s keeps it running.
    for (int i = 0; i < 10; ++i) {
        run(clock, *host, 60, 0.5);
        meter.wake();
    }
    EXPECT_TRUE(meter.running());
    EXPECT_GT(meter.fps(), 0);
    run(clock, *host, 60, 2.5);
    EXPECT_TRUE(meter.running());
    run(clock, *host, 60, 0.05);
    EXPECT_FALSE(meter.running());
    EXPECT_EQ(meter.fps(), 0);
    EXPECT_EQ(host->tick, nullptr);  // the link is gone
    const long long drawn = meter.framesDrawn();

    // A later read starts it again; fps reads 0 until a window completes,
    // and frames keep counting from where they were.
    meter.wake();
    EXPECT_EQ(host->made, 2);
    EXPECT_EQ(meter.fps(), 0);
    run(clock, *host, 30, 0.55);
    EXPECT_NEAR(meter.fps(), 30, 0.5);
    EXPECT_EQ(meter.framesDrawn(), drawn + 17);
}

}  // namespace
}  // namespace tavik

#include "ui/design/widget_frame_link.h"

#include "widget_helpers.h"

#include <QWidget>

namespace tavik {
namespace {

TEST(FrameMeter, WindowLinkTicksAtTheScreenRate) {
    QWidget window;
    window.resize(100, 100);
    window.show();
    WindowFrameMeter meter;  // on the system clock
    meter.attach(std::make_shared<WidgetFrameLinkHost>(&window));
    meter.wake();
    ASSERT_TRUE(meter.running());
    test::pump(700);
    EXPECT_GT(meter.framesDrawn(), 10);
    EXPECT_GT(meter.fps(), 10);
    meter.stop();
    EXPECT_FALSE(meter.running());
}

}  // namespace
}  // namespace tavik
