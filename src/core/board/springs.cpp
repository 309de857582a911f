#include "core/board/springs.h"

#include <algorithm>

namespace tavik {

bool DampedSpring::step(double dt) {
    double t = std::min(dt, kMaxStep);
    // NaN fails the comparison too: only the rest rule is tested.
    if (t > 0) {
        double v = velocity, x = value;
        while (t > 0) {
            const double h = std::min(t, kSubStep);
            t -= h;
            v += h * (-stiffness * (x - target) - damping * v);
            x += h * v;
        }
        value = x;
        velocity = v;
    }
    if (std::abs(value - target) < epsilon && std::abs(velocity) < velEpsilon) {
        value = target;
        velocity = 0;
        return true;
    }
    return false;
}

namespace {
constexpr double kMinScale = 0.0001;
}

CameraSpring::CameraSpring(Point fromPan, double fromScale, Point toPan, double toScale, Size viewport,
                           double stiffness, double damping) {
    fromScale = std::max(fromScale, kMinScale);
    toScale = std::max(toScale, kMinScale);
    const double halfW = viewport.width / 2, halfH = viewport.height / 2;
    // A quarter of a screen point and 0.6 screen points a second at the target zoom.
    const double eps = 0.25 / toScale, velEps = 0.6 / toScale;
    cx = DampedSpring((halfW - fromPan.x) / fromScale, (halfW - toPan.x) / toScale, stiffness, damping, eps, velEps);
    cy = DampedSpring((halfH - fromPan.y) / fromScale, (halfH - toPan.y) / toScale, stiffness, damping, eps, velEps);
    u = DampedSpring(std::log(fromScale), std::log(toScale), stiffness, damping, 0.0008, 0.002);
}

bool CameraSpring::step(double dt) {
    // All three step every call, settled or not.
    const bool a = cx.step(dt);
    const bool b = cy.step(dt);
    const bool c = u.step(dt);
    return a && b && c;
}

CameraSpring::Pose CameraSpring::camera(Size viewport) const {
    const double scale = std::exp(u.value);
    return {viewport.width / 2 - cx.value * scale, viewport.height / 2 - cy.value * scale, scale};
}

double CameraSpring::screenSpeed() const { return std::hypot(cx.velocity, cy.velocity) * std::exp(u.value); }

CameraSpring::Point CameraSpring::screenVelocity() const {
    const double scale = std::exp(u.value);
    return {-cx.velocity * scale, -cy.velocity * scale};
}

TransformSpring::TransformSpring(double fromX, double fromY, double fromS, double toX, double toY, double toS,
                                 double stiffness, double damping)
    : x(fromX, toX, stiffness, damping, 0.3, 0.6),
      y(fromY, toY, stiffness, damping, 0.3, 0.6),
      s(fromS, toS, stiffness, damping, 0.0006, 0.0015) {}

bool TransformSpring::step(double dt) {
    const bool a = x.step(dt);
    const bool b = y.step(dt);
    const bool c = s.step(dt);
    return a && b && c;
}

double Motion::rubberband(double d, double limit, double k) {
    if (!(d > 0)) return 0;
    return limit * (1 - 1 / (d * k / limit + 1));
}

}  // namespace tavik
