#pragma once
// The board's damped springs: every animated camera move, zoom and card lift
// of a board view is one of these, stepped once per frame. They integrate in
// fixed sub-steps of 1/240 s whatever the frame rate, so a move looks the
// same at 60 and 120 frames a second, and a long frame (a stall) is taken as
// at most 0.05 s instead of flinging the spring past its target.
#include <cmath>

namespace tavik {

// A unit-mass spring with damping, integrated by semi-implicit Euler.
struct DampedSpring {
    double value = 0;
    double velocity = 0;  // per second
    double target = 0;
    double stiffness = 0;   // k
    double damping = 0;     // c
    double epsilon = 0;     // settle tolerance on the distance to the target
    double velEpsilon = 0;  // settle tolerance on the speed

    static constexpr double kSubStep = 1.0 / 240.0;
    static constexpr double kMaxStep = 0.05;

    DampedSpring() = default;
    DampedSpring(double value, double target, double stiffness, double damping, double epsilon, double velEpsilon)
        : value(value),
          target(target),
          stiffness(stiffness),
          damping(damping),
          epsilon(epsilon),
          velEpsilon(velEpsilon) {}

    // Advances by `dt` seconds (at most 0.05; a step that is not positive
    // only re-tests the rest rule). True when settled: the spring is then
    // exactly at its target and still.
    bool step(double dt);
};

// A camera travelling between two views: the board point at the centre of the
// viewport (cx, cy) and the logarithm of the zoom (u) spring together, so the
// move is even on screen at every zoom.
struct CameraSpring {
    struct Point {
        double x = 0, y = 0;
    };
    struct Size {
        double width = 0, height = 0;
    };
    struct Pose {
        double panX = 0, panY = 0, scale = 1;
    };

    DampedSpring cx, cy, u;

    CameraSpring(Point fromPan, double fromScale, Point toPan, double toScale, Size viewport, double stiffness,
                 double damping);

    // True once all three have settled.
    bool step(double dt);
    Pose camera(Size viewport) const;
    // Screen points per second.
    double screenSpeed() const;
    Point screenVelocity() const;
};

// A view's pan offsets and zoom animated directly.
struct TransformSpring {
    DampedSpring x, y, s;

    TransformSpring(double fromX, double fromY, double fromS, double toX, double toY, double toS, double stiffness,
                    double damping);

    bool step(double dt);
};

struct Motion {
    // Overshoot d resisted towards `limit`: 0 for d <= 0, approaching the
    // limit as d grows.
    static double rubberband(double d, double limit, double k);
};

}  // namespace tavik
