#include "ui/design/motion.h"

#include "core/util/locked.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

namespace tavik {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double Spring::value(double t) const {
    if (t <= 0) return 0;
    if (response <= 0) return 1;
    const double w0 = 2 * kPi / response;
    const double z = damping;
    if (z >= 1) {
        // Critically (or over-) damped, treated as critical: no overshoot.
        return 1 - (1 + w0 * t) * std::exp(-w0 * t);
    }
    const double wd = w0 * std::sqrt(1 - z * z);
    return 1 - std::exp(-z * w0 * t) * (std::cos(wd * t) + (z * w0 / wd) * std::sin(wd * t));
}

double Spring::settleTime(double epsilon) const {
    if (response <= 0) return 0;
    // Walk forward until the spring stays near its target for good.
    const double step = 1.0 / 240.0;
    double last = 0;
    for (double t = 0; t < 10; t += step) {
        if (std::abs(1 - value(t)) > epsilon) last = t + step;
    }
    return last;
}

double CubicBezier::value(double fraction) const {
    if (fraction <= 0) return 0;
    if (fraction >= 1) return 1;
    auto bx = [&](double s) { return 3 * (1 - s) * (1 - s) * s * x1 + 3 * (1 - s) * s * s * x2 + s * s * s; };
    auto by = [&](double s) { return 3 * (1 - s) * (1 - s) * s * y1 + 3 * (1 - s) * s * s * y2 + s * s * s; };
    // Bisection on the monotonic x(s); precise enough for drawing.
    double lo = 0, hi = 1, s = fraction;
    for (int i = 0; i < 60; ++i) {
        s = (lo + hi) / 2;
        if (bx(s) < fraction)
            lo = s;
        else
            hi = s;
    }
    return by(s);
}

double MotionCurve::progress(double t) const {
    const double local = t - delay;
    if (instant()) return local >= 0 ? 1 : 0;
    if (local <= 0) return 0;
    const double f = std::min(1.0, local / duration);
    switch (kind) {
        case Kind::spring:
            return local >= duration ? 1 : spring.value(local);
        case Kind::linear:
            return f;
        case Kind::easeOut:
            return CubicBezier{0, 0, 0.58, 1}.value(f);
        case Kind::easeInOut:
            return CubicBezier{0.42, 0, 0.58, 1}.value(f);
        case Kind::bezier:
            return bezier.value(f);
    }
    return f;
}

MotionCurve MotionCurve::springOf(double response, double damping) {
    MotionCurve c;
    c.kind = Kind::spring;
    c.spring = Spring{response, damping};
    c.duration = c.spring.settleTime();
    return c;
}

MotionCurve MotionCurve::timed(Kind kind, double seconds) {
    MotionCurve c;
    c.kind = kind;
    c.duration = seconds;
    return c;
}

MotionCurve MotionCurve::linear(double seconds) { return timed(Kind::linear, seconds); }
MotionCurve MotionCurve::easeOut(double seconds) { return timed(Kind::easeOut, seconds); }
MotionCurve MotionCurve::easeInOut(double seconds) { return timed(Kind::easeInOut, seconds); }

MotionCurve MotionCurve::timing(CubicBezier curve, double seconds) {
    MotionCurve c;
    c.kind = Kind::bezier;
    c.bezier = curve;
    c.duration = seconds;
    return c;
}

const std::string& OSMotion::reducePreferenceKey() {
    static const std::string key = "tavik.reduceMotion";
    return key;
}

namespace {

OSMotion::ReduceSource inMemorySource() {
    auto flag = std::make_shared<std::atomic<bool>>(false);
    return {[flag] { return flag->load(); },
            [flag](bool on) {
                flag->store(on);
                return true;
            }};
}

Locked<OSMotion::ReduceSource>& reduceSource() {
    static Locked<OSMotion::ReduceSource> source(inMemorySource());
    return source;
}

}  // namespace

void OSMotion::installReduceSource(ReduceSource source) {
    reduceSource().set(source.read && source.write ? std::move(source) : inMemorySource());
}

bool OSMotion::reduce() { return reduceSource().get().read(); }

bool OSMotion::setReduce(bool on) { return reduceSource().get().write(on); }

MotionCurve OSMotion::slide() { return reduce() ? MotionCurve::linear(0) : MotionCurve::springOf(0.22, 1); }
MotionCurve OSMotion::land() { return reduce() ? MotionCurve::linear(0) : MotionCurve::springOf(0.26, 1); }
MotionCurve OSMotion::arrive() { return reduce() ? MotionCurve::linear(0) : MotionCurve::springOf(0.24, 1); }
MotionCurve OSMotion::fade() { return MotionCurve::easeOut(0.14); }

double OSMotion::cascade(int index, int cap) { return OSMotionPolicy::delay(index, cap, reduce()); }

double OSMotionPolicy::delay(int index, int cap, bool reduced) {
    if (reduced || cap <= 0 || index < 1) return 0;
    const int n = std::min(std::min(index, cap), 2);
    return n * 0.02;
}

LiftTransform liftTransform(double x, double y, double scale, double w, double h) {
    return {x + w * 0.5 * (1 - scale), y + h * 0.5 * (1 - scale), scale};
}

ArrivalTransition arrivalTransition(double dx, double delay, bool reduce) {
    ArrivalTransition t;
    if (reduce) {
        t.plainFade = true;
        t.from = SettleValues{0, 0, 1, 0};
        t.to = SettleValues{0, 0, 1, 1};
        t.insertion = MotionCurve::easeInOut(0.35);
        t.removal = MotionCurve::easeInOut(0.35);
        return t;
    }
    t.from = SettleValues{dx, 12, 0.98, 0};
    t.to = SettleValues{0, 0, 1, 1};
    t.insertion = MotionCurve::springOf(0.26, 1).delayed(delay);
    t.removal = MotionCurve::easeOut(0.12);
    return t;
}

ArriveLook arriveLook(const ArriveInputs& in) {
    ArriveLook look;
    if (in.startupDecode)
        look.arrives = false;
    else if (in.cap < in.index)
        look.arrives = false;
    else if (in.reduceMotion || in.systemReduce)
        look.arrives = false;
    else
        look.arrives = true;

    const double stagger = OSMotionPolicy::delay(in.index, in.cap, in.systemReduce);
    look.delay = stagger + (in.roomReleased.has_value() ? 0.02 : 0.0);

    if (look.arrives) {
        if (in.roomReleased.has_value() && !*in.roomReleased)
            look.pending = true;
        else
            look.pending = !in.launchReady;
    }
    look.settle = SettleValues{0, look.pending ? 7.2 : 0.0, 1, 1};
    look.opacity = look.pending ? 0 : 1;
    if (look.arrives && in.insertion) {
        look.insertionFrom = SettleValues{0, 7.2, 1, 0};
        look.insertionDelay = stagger;
    }
    return look;
}

LocalArrivalLook localArrivalLook(bool ready, bool reduceMotion, std::optional<bool> roomReleased) {
    LocalArrivalLook look;
    const bool roomHolds = roomReleased.has_value() && !*roomReleased;
    look.pending = !ready && !reduceMotion && !roomHolds;
    look.y = look.pending ? 6 : 0;
    look.opacity = look.pending ? 0.75 : 1;
    look.animated = !reduceMotion;
    return look;
}

double contentRefreshOpacity(bool phase, bool reduceMotion) {
    if (!phase) return 1;
    return reduceMotion ? 1 : 0.82;
}

MotionCurve contentRefreshStep(bool reduceMotion) {
    return reduceMotion ? MotionCurve::linear(0) : MotionCurve::easeOut(0.07);
}

}  // namespace tavik
