#include "core/board/scene/frame_driver.h"

#include "core/util/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavik {
namespace {

// Display links that tick when the test says so.
class FakeHost : public FrameLinkHost {
public:
    struct Link : FrameLink {
        Link(FakeHost* h, std::function<void()> t) : host(h), tick(std::move(t)) {}
        ~Link() override { std::erase(host->links, this); }
        void invalidate() override { live = false; }
        // Like a real link, it touches its own state after the callback.
        void fire() {
            tick();
            ++fired;
        }
        FakeHost* host;
        std::function<void()> tick;
        bool live = true;
        int fired = 0;
    };

    std::unique_ptr<FrameLink> makeLink(std::function<void()> tick) override {
        ++made;
        auto link = std::make_unique<Link>(this, std::move(tick));
        links.push_back(link.get());
        return link;
    }
    Link* live() const {
        auto it = std::find_if(links.begin(), links.end(), [](Link* l) { return l->live; });
        return it == links.end() ? nullptr : *it;
    }
    // One callback of the live link; a driver that destroys the link inside
    // its callback shows up under the address sanitizer.
    void tick() { live()->fire(); }

    std::vector<Link*> links;
    int made = 0;
};

struct World {
    ManualClock clock{1000.0};
    std::shared_ptr<FakeHost> host = std::make_shared<FakeHost>();
    std::function<void()> onFrame;
    int frames = 0;
    FrameDriver driver{host,
                       [this] {
                           ++frames;
                           if (onFrame) onFrame();
                       },
                       clock};

    // Moves the clock by `ms` and ticks, until the link parks or `limit`
    // callbacks ran; returns the callbacks.
    int run(double ms, int limit = 100) {
        int callbacks = 0;
        while (callbacks < limit && host->live()) {
            clock.advance(ms / 1000.0);
            host->tick();
            ++callbacks;
        }
        return callbacks;
    }
};

struct Case {
    std::string name;
    std::function<void(World&)> check;
};

TEST(FrameDriver, PacesFramesAndKeepsItsStatistics) {
    const std::vector<Case> cases = {
        {"two starts make one link, and a wake before start makes none",
         [](World& w) {
             w.driver.oneShotFrames = 3;
             w.driver.evaluate();
             EXPECT_EQ(w.host->made, 0);
             w.driver.start();
             w.driver.start();
             EXPECT_TRUE(w.driver.isPaused());
             EXPECT_EQ(w.host->made, 0);  // started parked
             w.driver.evaluate();
             w.driver.start();
             w.driver.evaluate();
             EXPECT_EQ(w.host->made, 1);
             EXPECT_EQ(w.driver.wakeCount(), 1);
         }},
        {"start after the host is gone binds nothing",
         [](World& w) {
             w.host.reset();
             w.driver.start();
             w.driver.boardLive = true;
             w.driver.evaluate();
             EXPECT_FALSE(w.driver.started());
             EXPECT_FALSE(w.driver.hasLink());
         }},
        {"covered parks even while continuous, and a tick queued before is ignored",
         [](World& w) {
             w.driver.start();
             w.driver.continuous = true;
             w.driver.evaluate();
             EXPECT_EQ(w.run(8.3, 10), 10);
             ASSERT_NE(w.host->live(), nullptr);
             std::function<void()> queued = w.host->live()->tick;
             w.driver.covered = true;
             w.driver.evaluate();
             EXPECT_TRUE(w.driver.isPaused());
             EXPECT_EQ(w.host->live(), nullptr);
             queued();
             EXPECT_EQ(w.frames, 10);
             w.driver.evaluate();
             EXPECT_EQ(w.host->made, 1);
         }},
        {"a wake with no one-shot frames runs exactly the warm frames",
         [](World& w) {
             w.driver.start();
             w.driver.setPaused(false);
             EXPECT_EQ(w.run(8.3), 3);
             EXPECT_EQ(w.frames, 3);
             EXPECT_TRUE(w.driver.isPaused());
             EXPECT_EQ(w.driver.oneShotFrames, 0);
         }},
        {"a wake with five one-shot frames keeps five",
         [](World& w) {
             w.driver.start();
             w.driver.oneShotFrames = 5;
             w.driver.evaluate();
             EXPECT_EQ(w.run(8.3), 5);
             EXPECT_EQ(w.frames, 5);
             EXPECT_TRUE(w.driver.isPaused());
         }},
        {"nothing to do keeps a started driver parked",
         [](World& w) {
             w.driver.start();
             w.driver.evaluate();
             EXPECT_EQ(w.host->made, 0);
             EXPECT_EQ(w.run(8.3), 0);
             EXPECT_EQ(w.driver.wakeCount(), 0);
         }},
        {"parking a parked driver changes no counter or stamp",
         [](World& w) {
             w.driver.start();
             w.driver.setPaused(false);
             w.run(10);
             w.clock.advance(0.5);
             w.driver.setPaused(true);
             w.clock.advance(0.5);
             w.driver.setPaused(false);  // parked since the first park
             EXPECT_DOUBLE_EQ(w.driver.pausedSeconds(), 1.0);
             w.run(10);
             w.clock.advance(2);
             w.driver.setPaused(true);
             EXPECT_EQ(w.driver.wakeCount(), 2);
             EXPECT_DOUBLE_EQ(w.driver.pausedSeconds(), 1.0);
             EXPECT_EQ(w.driver.lastPaintStamp(), 0);
         }},
        {"gaps count over 16.7 and 33.4 ms strictly; the first frame after a wake counts none",
         [](World& w) {
             w.driver.start();
             w.driver.continuous = true;
             w.driver.evaluate();
             w.run(5000, 1);  // a long first frame records no gap
             for (double ms : {20.0, 40.0, 16.7, 33.4}) w.run(ms, 1);
             EXPECT_EQ(w.driver.gapsOver16(), 3);
             EXPECT_EQ(w.driver.gapsOver33(), 1);
             EXPECT_DOUBLE_EQ(w.driver.worstGapMs(), 40);
             // The first callback after a wake records no interval either.
             FrameDriver::Ring in = w.driver.intervals();
             ASSERT_EQ(in.count, 4);
             EXPECT_DOUBLE_EQ(in.values[0], 20);
             EXPECT_DOUBLE_EQ(in.values[3], 33.4);

             w.driver.continuous = false;
             w.run(8.3);
             w.clock.advance(3);  // parked
             w.driver.setPaused(false);
             w.run(8.3);
             EXPECT_DOUBLE_EQ(w.driver.worstGapMs(), 40);
             EXPECT_EQ(w.driver.gapsOver33(), 1);
         }},
        {"241 renders leave the newest 240",
         [](World& w) {
             for (int i = 1; i <= 241; ++i) w.driver.recordRender(i);
             FrameDriver::Ring r = w.driver.renderMs();
             EXPECT_EQ(r.count, 240);
             EXPECT_EQ(r.head, 1);
             EXPECT_DOUBLE_EQ(r.values[0], 241);
             EXPECT_DOUBLE_EQ(r.values[1], 2);
             EXPECT_EQ(w.driver.intervals().count, 0);
         }},
        {"a tick that ends the last animation parks in that same callback",
         [](World& w) {
             w.driver.start();
             w.driver.springActive = true;
             w.driver.evaluate();
             w.onFrame = [&w] {
                 if (w.frames == 5) w.driver.springActive = false;
             };
             EXPECT_EQ(w.run(8.3), 5);
             EXPECT_TRUE(w.driver.isPaused());
             EXPECT_EQ(w.host->live(), nullptr);
         }},
        {"a tick that wakes again after parking keeps one live link",
         [](World& w) {
             w.driver.start();
             w.driver.setPaused(false);
             w.onFrame = [&w] {
                 if (w.frames != 3) return;
                 w.driver.evaluate();  // parks inside the callback
                 w.driver.interacting = true;
                 w.driver.evaluate();  // and wakes before it returns
             };
             EXPECT_EQ(w.run(8.3, 6), 6);
             EXPECT_EQ(w.host->made, 2);
             EXPECT_EQ(w.driver.wakeCount(), 2);
             EXPECT_FALSE(w.driver.isPaused());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        c.check(w);
    }
}

// Frames follow the display, so animations step by the time a frame spans.
TEST(FrameDriver, FramesAdvanceAnimationsByTheirTime) {
    World w;
    std::vector<double> ticks;
    w.onFrame = [&] { ticks.push_back(w.driver.ticks()); };
    w.driver.start();
    w.driver.interacting = true;
    w.driver.evaluate();
    w.run(1000.0 / 60, 3);
    w.run(1000, 1);  // a stall moves at most a tenth of a second
    ASSERT_EQ(ticks.size(), 4u);
    EXPECT_DOUBLE_EQ(ticks[0], 1);  // first frame after a wake: one reference tick
    EXPECT_NEAR(ticks[1], 2, 1e-3);
    EXPECT_NEAR(ticks[2], 2, 1e-3);
    EXPECT_DOUBLE_EQ(ticks[3], FrameDriver::maxFrameSeconds * FrameDriver::referenceHz);
    EXPECT_DOUBLE_EQ(FrameDriver::perSecond(0.5), 60);
}

}  // namespace
}  // namespace tavik
