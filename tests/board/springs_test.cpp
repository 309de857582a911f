// The board's damped springs: fixed 1/240 s sub-steps with semi-implicit
// Euler, long steps capped at 0.05 s, the exact landing on settling, the
// camera and transform bundles, and the rubber band.
#include "core/board/springs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavik::test {
namespace {

TEST(DampedSpringTest, TwoSubStepsAtOneHundredTwentyFramesASecond) {
    // One sub-step by hand: v = 380·100/240, x = v/240.
    DampedSpring one(0, 100, 380, 30, 0.01, 0.01);
    EXPECT_FALSE(one.step(1.0 / 240));
    EXPECT_NEAR(one.velocity, 158.333, 0.001);
    EXPECT_NEAR(one.value, 0.6597, 0.0001);

    DampedSpring frame(0, 100, 380, 30, 0.01, 0.01);
    EXPECT_FALSE(frame.step(1.0 / 120));
    // The second sub-step starts from the first one's state.
    const double v2 = one.velocity + (-380 * (one.value - 100) - 30 * one.velocity) / 240;
    EXPECT_NEAR(frame.velocity, v2, 1e-9);
    EXPECT_NEAR(frame.value, one.value + v2 / 240, 1e-9);
}

TEST(DampedSpringTest, ALongStepIsTakenAsFiftyMilliseconds) {
    DampedSpring stalled(0, 100, 380, 30, 0.01, 0.01), capped = stalled, twelve = stalled;
    stalled.step(1.0);
    capped.step(0.05);
    for (int i = 0; i < 12; ++i) twelve.step(1.0 / 240);
    EXPECT_DOUBLE_EQ(stalled.value, capped.value);
    EXPECT_DOUBLE_EQ(stalled.velocity, capped.velocity);
    EXPECT_NEAR(stalled.value, twelve.value, 1e-9);
}

TEST(DampedSpringTest, SettlesExactlyAndOnlyWithinBothTolerances) {
    struct Case {
        double value, velocity, dt;
        bool settles;
        double after;
    } cases[] = {
        {99.9, 0.1, 1.0 / 120, true, 100},  // within both: lands exactly
        {99.9, 5.0, 0, false, 99.9},        // too fast: a zero step moves nothing
        {90, 0, -1, false, 90},             // a negative step moves nothing
        {99.95, 0, std::numeric_limits<double>::quiet_NaN(), true, 100},
        {99.95, 0, 0, true, 100},  // a zero step still tests the rest rule
    };
    for (const auto& c : cases) {
        DampedSpring s(c.value, 100, 380, 30, 0.5, 1.0);
        s.velocity = c.velocity;
        EXPECT_EQ(s.step(c.dt), c.settles) << c.value << " " << c.velocity << " " << c.dt;
        EXPECT_EQ(s.value, c.after);
        if (c.settles)
            EXPECT_EQ(s.velocity, 0);
        else if (!(c.dt > 0))
            EXPECT_EQ(s.velocity, c.velocity);
    }
    // Settled stays settled; a zero tolerance never settles.
    DampedSpring rest(100, 100, 380, 30, 0.5, 1.0);
    EXPECT_TRUE(rest.step(1.0 / 120));
    EXPECT_TRUE(rest.step(1.0 / 120));
    DampedSpring strict(100, 100, 380, 30, 0, 0);
    EXPECT_FALSE(strict.step(1.0 / 120));
}

TEST(DampedSpringTest, ReachesItsTargetFromAfar) {
    DampedSpring s(0, 100, 386, 34, 0.25, 0.6);
    int frames = 0;
    while (!s.step(1.0 / 120) && frames < 1000) ++frames;
    EXPECT_LT(frames, 200);
    EXPECT_EQ(s.value, 100);
}

TEST(CameraSpringTest, TravelsInBoardSpaceAndLogZoom) {
    const CameraSpring::Size viewport{800, 600};
    // The same view: settled at once.
    CameraSpring same({10, 20}, 1.5, {10, 20}, 1.5, viewport, 386, 34);
    EXPECT_TRUE(same.step(1.0 / 120));

    CameraSpring cam({0, 0}, 1, {-400, -300}, 2, viewport, 386, 34);
    EXPECT_DOUBLE_EQ(cam.cx.value, 400);
    EXPECT_DOUBLE_EQ(cam.cx.target, 400);  // (400 + 400) / 2
    EXPECT_DOUBLE_EQ(cam.u.target, std::log(2.0));
    EXPECT_DOUBLE_EQ(cam.cx.epsilon, 0.125);
    EXPECT_DOUBLE_EQ(cam.cx.velEpsilon, 0.3);
    const auto start = cam.camera(viewport);
    EXPECT_DOUBLE_EQ(start.panX, 0);
    EXPECT_DOUBLE_EQ(start.scale, 1);

    EXPECT_FALSE(cam.step(1.0 / 60));
    EXPECT_GT(cam.u.value, 0);
    const double scale = std::exp(cam.u.value);
    EXPECT_NEAR(cam.screenSpeed(), std::hypot(cam.cx.velocity, cam.cy.velocity) * scale, 1e-9);
    EXPECT_DOUBLE_EQ(cam.screenVelocity().x, -cam.cx.velocity * scale);

    int frames = 0;
    while (!cam.step(1.0 / 60) && frames < 1000) ++frames;
    const auto end = cam.camera(viewport);
    EXPECT_DOUBLE_EQ(end.scale, 2);
    EXPECT_NEAR(end.panX, -400, 1e-9);
    EXPECT_NEAR(end.panY, -300, 1e-9);
    EXPECT_EQ(cam.screenSpeed(), 0);

    // Scales below 0.0001 are raised before logarithms and division.
    CameraSpring tiny({0, 0}, 0, {0, 0}, -3, viewport, 386, 34);
    EXPECT_DOUBLE_EQ(tiny.u.value, std::log(0.0001));
    EXPECT_TRUE(std::isfinite(tiny.cx.value));
}

TEST(TransformSpringTest, StepsAllThreeAndSettlesTogether) {
    TransformSpring t(0, 0, 1, 0.1, 50, 1, 220, 26);
    EXPECT_DOUBLE_EQ(t.x.epsilon, 0.3);
    EXPECT_DOUBLE_EQ(t.s.epsilon, 0.0006);
    EXPECT_DOUBLE_EQ(t.s.velEpsilon, 0.0015);
    // x and s are already home; y still moves, so the bundle has not settled.
    EXPECT_FALSE(t.step(1.0 / 120));
    EXPECT_EQ(t.x.value, 0.1);
    EXPECT_GT(t.y.value, 0);
    int frames = 0;
    while (!t.step(1.0 / 120) && frames < 1000) ++frames;
    EXPECT_EQ(t.y.value, 50);
}

TEST(MotionTest, RubberbandResistsTowardsItsLimit) {
    EXPECT_EQ(Motion::rubberband(0, 1.75, 0.55), 0);
    EXPECT_EQ(Motion::rubberband(-2, 1.75, 0.55), 0);
    EXPECT_NEAR(Motion::rubberband(1.75, 1.75, 0.55), 1.75 * (1 - 1 / 1.55), 1e-12);
    EXPECT_NEAR(Motion::rubberband(1.75, 1.75, 0.55), 0.621, 0.0005);
    EXPECT_LT(Motion::rubberband(1e6, 1.75, 0.55), 1.75);
    EXPECT_GT(Motion::rubberband(1e6, 1.75, 0.55), 1.749);
}

}  // namespace
}  // namespace tavik::test
