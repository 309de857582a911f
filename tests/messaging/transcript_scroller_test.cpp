#include "core/messaging/transcript_scroller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tavik::test {
namespace {

// A scroll area as a toolkit keeps it: the offset stays inside the content,
// moving it reports a scroll, and a change of the content's height reports a
// resize (after clamping the offset, as a scroll bar does).
struct Area final : ScrollSurface {
    TranscriptScroller* scroller = nullptr;
    double top = 0;
    double visible = 600;
    double content = 3000;
    bool onScreen = true;

    bool hasContent() const override { return true; }
    bool shown() const override { return onScreen; }
    double offset() const override { return top; }
    double visibleHeight() const override { return visible; }
    double contentHeight() const override { return content; }
    void scrollTo(double y) override {
        const double clamped = std::clamp(y, 0.0, std::max(0.0, content - visible));
        if (clamped == top) return;
        top = clamped;
        if (scroller) scroller->scrolled();
    }
    void grow(double by) {
        content += by;
        if (top > std::max(0.0, content - visible)) scrollTo(content - visible);
        if (scroller) scroller->resized();
    }
    double gap() const { return content - (top + visible); }
};

class TranscriptScrollerTest : public ::testing::Test {
protected:
    void SetUp() override {
        area.scroller = &scroller;
        scroller.attach(&area);
    }
    void tick(double seconds) {
        clock.advance(seconds);
        delays.advance(seconds);
    }
    // A reveal step that answers from a script and counts its calls.
    void script(std::vector<TranscriptReveal> answers) {
        answers_ = std::move(answers);
        scroller.wantPage = [this] {
            const auto i = std::min(calls.size(), answers_.size() - 1);
            calls.push_back(delays.now());
            return answers_[i];
        };
    }

    ManualClock clock;
    ManualDelayScheduler delays;
    TranscriptScroller scroller{clock, delays};
    Area area;
    std::vector<double> calls;

private:
    std::vector<TranscriptReveal> answers_;
};

TEST_F(TranscriptScrollerTest, AReaderAtTheBottomStaysPinnedWhenTheContentGrowsOthersStayPut) {
    struct Case {
        double gap;
        bool pinned;
    };
    for (const Case c : {Case{0, true}, Case{7, true}, Case{12, true}, Case{12.5, false}, Case{400, false}}) {
        SCOPED_TRACE(c.gap);
        area.scrollTo(area.content - area.visible - c.gap);
        const double before = area.top;
        area.grow(250);  // a new message, or a picture that finished loading
        if (c.pinned) {
            EXPECT_DOUBLE_EQ(area.gap(), c.gap);
        } else {
            EXPECT_DOUBLE_EQ(area.top, before);
        }
        area.grow(-250);
    }
}

TEST_F(TranscriptScrollerTest, RowsRevealedAboveLeaveTheVisibleRowsStillWithinTheWindow) {
    area.scrollTo(40);
    scroller.willPrepend();
    area.grow(900);
    EXPECT_DOUBLE_EQ(area.top, 940);

    // Two relayouts inside the window: each is compensated by its own growth;
    // a relayout that kept the height moves nothing.
    scroller.willPrepend();
    tick(0.2);
    area.grow(500);
    EXPECT_DOUBLE_EQ(area.top, 1440);
    scroller.resized();
    EXPECT_DOUBLE_EQ(area.top, 1440);
    tick(0.2);
    area.grow(400);
    EXPECT_DOUBLE_EQ(area.top, 1840);

    // Once the window has passed, growth is a plain resize again: a reader
    // scrolled up is left where they are, and the window is closed.
    tick(0.3);
    area.grow(300);
    EXPECT_DOUBLE_EQ(area.top, 1840);
    EXPECT_FALSE(scroller.prepending());

    // After the window, a reader at the bottom is pinned again.
    area.scrollTo(area.content);
    scroller.willPrepend();
    tick(0.61);
    area.grow(100);
    EXPECT_DOUBLE_EQ(area.gap(), 0);
}

TEST_F(TranscriptScrollerTest, TheIdleCheckNearTheTopRepeatsWhileMoreCanComeAndStopsWhenDone) {
    area.scrollTo(0);
    script({TranscriptReveal::revealed, TranscriptReveal::waiting, TranscriptReveal::waiting, TranscriptReveal::done});
    tick(0.49);
    EXPECT_TRUE(calls.empty());
    tick(5);
    // 0.5 s after the last scroll, then every 0.5 s until the step says done.
    EXPECT_EQ(calls, (std::vector<double>{0.5, 1.0, 1.5, 2.0}));

    // Scroll movement restarts the wait: only the last poke counts.
    calls.clear();
    tick(0.3);  // now 5.29
    area.scrollTo(10);
    tick(0.3);
    area.scrollTo(20);
    tick(0.49);
    EXPECT_TRUE(calls.empty());
    tick(0.02);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0], 6.59, 1e-9);
}

TEST_F(TranscriptScrollerTest, TheIdleCheckPagesOnlyForAnActiveShownPaneWithinThreeScreensOfTheTop) {
    script({TranscriptReveal::done});

    area.scrollTo(3 * area.visible);  // exactly three screens down: too far
    tick(1);
    EXPECT_TRUE(calls.empty());
    area.scrollTo(3 * area.visible - 1);
    tick(1);
    EXPECT_EQ(calls.size(), 1u);

    calls.clear();
    area.onScreen = false;
    scroller.poke();
    tick(1);
    EXPECT_TRUE(calls.empty());
    area.onScreen = true;

    // A parked pane never pages on idle; becoming active pokes it at once.
    scroller.active = false;
    scroller.poke();
    area.scrollTo(0);
    tick(5);
    EXPECT_TRUE(calls.empty());
    scroller.active = true;
    scroller.poke();
    tick(0.5);
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TranscriptScrollerTest, ADetachedOrReleasedScrollerDoesNothingLater) {
    area.scrollTo(0);
    script({TranscriptReveal::waiting});
    scroller.detach();
    tick(2);
    EXPECT_TRUE(calls.empty());
    scroller.willPrepend();
    EXPECT_FALSE(scroller.prepending());
    scroller.resized();  // no surface: nothing to move

    // Attaching again notes the bottom and starts the idle check.
    script({TranscriptReveal::done});
    scroller.attach(&area);
    scroller.attach(&area);  // the same one again changes nothing
    tick(0.5);
    EXPECT_EQ(calls.size(), 1u);

    // A check that falls due after the scroller went away is dropped.
    auto gone = std::make_unique<TranscriptScroller>(clock, delays);
    Area other;
    gone->wantPage = [this] {
        calls.push_back(-1);
        return TranscriptReveal::done;
    };
    gone->attach(&other);
    gone.reset();
    tick(1);
    EXPECT_EQ(calls.size(), 1u);
}

TEST(TopSentinelTest, FiresWhileTheHeaderStaysInViewAndStopsOnceItLeaves) {
    ManualDelayScheduler delays;
    std::vector<double> fired;
    TopSentinel sentinel(delays, [&] { fired.push_back(delays.now()); });

    sentinel.measured(30, 0);   // not laid out yet
    sentinel.measured(-4, 30);  // above the top of the view
    delays.advance(1);
    EXPECT_TRUE(fired.empty());

    sentinel.measured(30, 30);  // came into view at 1.0
    sentinel.measured(35, 30);  // moved while a check is pending: still one check
    delays.advance(0.7);
    EXPECT_EQ(fired.size(), 3u);
    for (size_t i = 0; i < fired.size(); ++i) EXPECT_NEAR(fired[i], 1.12 + 0.24 * double(i), 1e-9);

    sentinel.measured(-10, 30);  // scrolled out of view
    delays.advance(2);
    EXPECT_EQ(fired.size(), 3u);

    // A move with no check pending schedules one 0.12 s later.
    sentinel.measured(5, 30);
    delays.advance(0.11);
    EXPECT_EQ(fired.size(), 3u);
    delays.advance(0.01);
    EXPECT_EQ(fired.size(), 4u);
}

TEST(TopSentinelTest, ASentinelDroppedByItsOwnFiringSchedulesNothingMore) {
    ManualDelayScheduler delays;
    int fired = 0;
    std::unique_ptr<TopSentinel> sentinel;
    sentinel = std::make_unique<TopSentinel>(delays, [&] {
        ++fired;
        sentinel.reset();  // the reveal rebuilt the header
    });
    sentinel->measured(20, 20);
    delays.advance(2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(delays.pending(), 0u);
}

}  // namespace
}  // namespace tavik::test
