#include "ui/design/motion.h"
#include "ui/design/animated_value.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

// Reduce motion is a preference, off by default; tests that turn it on put it back.
struct ReduceMotion {
    explicit ReduceMotion(bool on) { OSMotion::setReduce(on); }
    ~ReduceMotion() { OSMotion::setReduce(false); }
};

TEST(Motion, ReduceIsOffByDefault) { EXPECT_FALSE(OSMotion::reduce()); }

TEST(Motion, CascadeStaggersAtMostTwoSteps) {
    struct Case {
        int index, cap;
        double delay;
    };
    const Case cases[] = {{0, 14, 0},   {1, 14, 0.02}, {2, 14, 0.04}, {13, 14, 0.04}, {50, 60, 0.04},
                          {5, 1, 0.02}, {3, 0, 0},     {3, -2, 0},    {-1, 14, 0}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(OSMotion::cascade(c.index, c.cap), c.delay) << c.index << "/" << c.cap;
    ReduceMotion reduced(true);
    EXPECT_DOUBLE_EQ(OSMotion::cascade(2, 14), 0);
    EXPECT_TRUE(OSMotion::land().instant());
    EXPECT_FALSE(OSMotion::fade().instant());  // the fade is never reduced
}

TEST(Motion, SpringsFollowTheirResponse) {
    const Spring land{0.26, 1};
    EXPECT_DOUBLE_EQ(land.value(0), 0);
    EXPECT_NEAR(land.value(0.26), 1 - (1 + 2 * M_PI) * std::exp(-2 * M_PI), 1e-12);
    EXPECT_GT(land.value(0.1), land.value(0.05));
    for (double t = 0; t < 2; t += 0.01) EXPECT_LE(land.value(t), 1.0);  // critically damped: no overshoot
    EXPECT_NEAR(land.value(land.settleTime()), 1, 0.001);
    // A softer spring overshoots.
    const Spring bouncy{0.3, 0.5};
    double peak = 0;
    for (double t = 0; t < 1; t += 0.001) peak = std::max(peak, bouncy.value(t));
    EXPECT_GT(peak, 1.1);
    // Named motions carry the response the product gives them.
    EXPECT_DOUBLE_EQ(OSMotion::slide().spring.response, 0.22);
    EXPECT_DOUBLE_EQ(OSMotion::land().spring.response, 0.26);
    EXPECT_DOUBLE_EQ(OSMotion::arrive().spring.response, 0.24);
    EXPECT_DOUBLE_EQ(OSMotion::fade().duration, 0.14);
}

TEST(Motion, CurvesHonourTheirDelay) {
    const MotionCurve c = MotionCurve::easeOut(0.2).delayed(0.1);
    EXPECT_DOUBLE_EQ(c.progress(0.05), 0);
    EXPECT_DOUBLE_EQ(c.progress(0.3), 1);
    EXPECT_GT(c.progress(0.2), 0.5);  // ease-out: past half by mid-time
    const CubicBezier wipe{0.32, 0.72, 0, 1};
    EXPECT_NEAR(wipe.value(0.5), 0.93, 0.03);
    EXPECT_DOUBLE_EQ(wipe.value(1), 1);
}

TEST(Motion, ArriveDecisions) {
    // Held back by a room that is not released: hidden, 7.2 points low.
    ArriveInputs in;
    in.index = 1;
    in.cap = 14;
    in.roomReleased = false;
    ArriveLook look = arriveLook(in);
    EXPECT_TRUE(look.arrives);
    EXPECT_TRUE(look.pending);
    EXPECT_DOUBLE_EQ(look.opacity, 0);
    EXPECT_DOUBLE_EQ(look.settle.y, 7.2);
    // Released: it goes 0.02 s later than the same item outside a room.
    in.roomReleased = true;
    look = arriveLook(in);
    EXPECT_FALSE(look.pending);
    EXPECT_DOUBLE_EQ(look.delay, 0.04);
    in.roomReleased.reset();
    EXPECT_DOUBLE_EQ(arriveLook(in).delay, 0.02);
    // Outside rooms the launch holds it.
    in.launchReady = false;
    EXPECT_TRUE(arriveLook(in).pending);
    // Startup decode: nothing held, nothing delayed into hiding.
    in.startupDecode = true;
    look = arriveLook(in);
    EXPECT_FALSE(look.arrives);
    EXPECT_FALSE(look.pending);
    EXPECT_DOUBLE_EQ(look.opacity, 1);
    // Past the cap: shows at once with no insertion transition.
    ArriveInputs late;
    late.index = 20;
    late.cap = 14;
    late.insertion = true;
    look = arriveLook(late);
    EXPECT_FALSE(look.arrives);
    EXPECT_FALSE(look.insertionFrom);
    // Insertion transition uses the stagger alone.
    ArriveInputs added;
    added.index = 2;
    added.insertion = true;
    added.roomReleased = true;
    look = arriveLook(added);
    ASSERT_TRUE(look.insertionFrom);
    EXPECT_DOUBLE_EQ(look.insertionFrom->y, 7.2);
    EXPECT_DOUBLE_EQ(look.insertionFrom->alpha, 0);
    EXPECT_DOUBLE_EQ(look.insertionDelay, 0.04);
    // Reduce motion: no arrival.
    added.reduceMotion = true;
    EXPECT_FALSE(arriveLook(added).arrives);
}

TEST(Motion, LocalArrivalAndRefresh) {
    LocalArrivalLook l = localArrivalLook(false, false, std::nullopt);
    EXPECT_TRUE(l.pending);
    EXPECT_DOUBLE_EQ(l.y, 6);
    EXPECT_DOUBLE_EQ(l.opacity, 0.75);
    // Reduce motion or a held room: in place at full opacity from the first frame.
    EXPECT_FALSE(localArrivalLook(false, true, std::nullopt).pending);
    EXPECT_FALSE(localArrivalLook(false, false, false).pending);
    EXPECT_FALSE(localArrivalLook(true, false, true).pending);
    EXPECT_DOUBLE_EQ(contentRefreshOpacity(true, false), 0.82);
    EXPECT_DOUBLE_EQ(contentRefreshOpacity(true, true), 1);
    EXPECT_DOUBLE_EQ(contentRefreshOpacity(false, false), 1);
    EXPECT_DOUBLE_EQ(contentRefreshStep(false).duration, 0.07);
}

TEST(Motion, LiftScalesAboutTheCentre) {
    const LiftTransform t = liftTransform(3, 4, 0.98, 100, 50);
    EXPECT_DOUBLE_EQ(t.dx, 3 + 100 * 0.5 * 0.02);
    EXPECT_DOUBLE_EQ(t.dy, 4 + 50 * 0.5 * 0.02);
    const ArrivalTransition side = arrivalTransition(-20, 0.05, false);
    EXPECT_EQ(side.from, (SettleValues{-20, 12, 0.98, 0}));
    EXPECT_DOUBLE_EQ(side.insertion.delay, 0.05);
    EXPECT_DOUBLE_EQ(side.removal.duration, 0.12);
    EXPECT_TRUE(arrivalTransition(-20, 0.05, true).plainFade);
}

}  // namespace
}  // namespace tavik
