#include "core/shell/scroll_activity.h"
#include "core/util/clock.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

struct ScrollActivityReading {
    bool scrolling, camera, busy, hoverOver, hoverAway;
};

ScrollActivityReading readScrollActivity(const ScrollActivity& a) {
    return {a.isScrolling(), a.isCameraMoving(), a.isBusy(), a.allowHover(true), a.allowHover(false)};
}

void expectScrollReading(const ScrollActivity& a, ScrollActivityReading want) {
    const auto got = readScrollActivity(a);
    EXPECT_EQ(got.scrolling, want.scrolling);
    EXPECT_EQ(got.camera, want.camera);
    EXPECT_EQ(got.busy, want.busy);
    EXPECT_EQ(got.hoverOver, want.hoverOver);
    EXPECT_EQ(got.hoverAway, want.hoverAway);
}

TEST(ScrollActivity, NothingIsRecentBeforeTheFirstEvent) {
    ManualClock clock(1000);
    ScrollActivity activity(clock);
    expectScrollReading(activity, {false, false, false, true, false});
    EXPECT_EQ(activity.lastScroll(), 0);
    EXPECT_EQ(activity.lastPointer(), 0);
    EXPECT_EQ(activity.lastCamera(), 0);
    // The program's own activity reads the real monotonic clock.
    EXPECT_FALSE(ScrollActivity::shared().isScrolling());
}

TEST(ScrollActivity, WindowsAfterEachKindOfStamp) {
    // Seconds after one stamp, and what the activity answers then.
    struct Case {
        const char* stamp;
        double after;
        ScrollActivityReading want;
    };
    const Case cases[] = {
        {"scroll", 0, {true, false, true, false, false}},
        {"scroll", 0.11, {true, false, true, false, false}},
        {"scroll", 0.12, {false, false, false, true, false}},
        {"camera", 0.11, {false, true, false, false, false}},
        {"camera", 0.12, {false, false, false, true, false}},
        // Pointer movement keeps the user busy for longer but never holds
        // hover back.
        {"pointer", 0.11, {false, false, true, true, false}},
        {"pointer", 0.5, {false, false, true, true, false}},
        {"pointer", 0.6, {false, false, false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stamp << " +" << c.after);
        ManualClock clock(1000);
        ScrollActivity activity(clock);
        const std::string stamp = c.stamp;
        if (stamp == "scroll") activity.moved();
        if (stamp == "camera") activity.cameraMoved();
        if (stamp == "pointer") activity.pointerMoved();
        clock.advance(c.after);
        expectScrollReading(activity, c.want);
    }
}

TEST(ScrollActivity, EachStampKeepsItsOwnTime) {
    ManualClock clock(1000);
    ScrollActivity activity(clock);
    activity.moved();
    clock.advance(1);
    activity.pointerMoved();
    clock.advance(1);
    activity.cameraMoved();
    EXPECT_DOUBLE_EQ(activity.lastScroll(), 1000);
    EXPECT_DOUBLE_EQ(activity.lastPointer(), 1001);
    EXPECT_DOUBLE_EQ(activity.lastCamera(), 1002);
    EXPECT_DOUBLE_EQ(activity.now(), 1002);
    // A scroll during a camera move: both hold hover back until the later one
    // is 0.12 s old.
    clock.advance(0.06);
    activity.moved();
    clock.advance(0.07);
    EXPECT_FALSE(activity.isCameraMoving());
    EXPECT_FALSE(activity.allowHover(true));
    clock.advance(0.05);
    EXPECT_TRUE(activity.allowHover(true));
}

}  // namespace
}  // namespace tavik
