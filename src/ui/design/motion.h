#pragma once
// The shared motion vocabulary: named springs and fades, the stagger of
// arrivals, and the decisions of the arrival effects. Plain arithmetic; the
// widgets that animate with it live in motion_effects.h.
#include <functional>
#include <optional>
#include <string>

namespace tavik {

// A critically or under-damped spring described the way designers give it:
// the response (seconds for one undamped period) and the damping fraction.
struct Spring {
    double response = 0.3;
    double damping = 1.0;

    // Progress from 0 to 1 after t seconds (may overshoot when damping < 1).
    double value(double t) const;
    // Time after which the spring stays within `epsilon` of its target.
    double settleTime(double epsilon = 0.001) const;
};

// A cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
struct CubicBezier {
    double x1, y1, x2, y2;
    // Progress for a fraction of the duration (0 to 1).
    double value(double fraction) const;
};

// One named animation: a spring, a fixed-duration curve, or no animation.
struct MotionCurve {
    enum class Kind { spring, linear, easeOut, easeInOut, bezier };
    Kind kind = Kind::linear;
    Spring spring{};
    CubicBezier bezier{0, 0, 1, 1};
    double duration = 0;  // seconds; for springs, the settle time
    double delay = 0;

    bool instant() const { return duration <= 0; }
    // Progress after t seconds from the start, delay included.
    double progress(double t) const;
    double total() const { return delay + duration; }
    MotionCurve delayed(double seconds) const {
        MotionCurve c = *this;
        c.delay = seconds;
        return c;
    }

    static MotionCurve springOf(double response, double damping);
    static MotionCurve linear(double seconds);
    static MotionCurve easeOut(double seconds);
    static MotionCurve easeInOut(double seconds);
    static MotionCurve timing(CubicBezier curve, double seconds);

private:
    static MotionCurve timed(Kind kind, double seconds);
};

class OSMotion {
public:
    // Where the reduce-motion setting lives: the program installs one that
    // reads and writes the user's preferences under reducePreferenceKey();
    // until then it is a flag in memory, off.
    struct ReduceSource {
        std::function<bool()> read;
        std::function<bool(bool on)> write;
    };
    static void installReduceSource(ReduceSource source);
    // The preference key of the reduce-motion setting (off unless set).
    static const std::string& reducePreferenceKey();
    // Read each time from the installed source.
    static bool reduce();
    static bool setReduce(bool on);

    static MotionCurve slide();   // spring 0.22 / 1
    static MotionCurve land();    // spring 0.26 / 1
    static MotionCurve arrive();  // spring 0.24 / 1
    static MotionCurve fade();    // ease-out 0.14, never reduced

    // Stagger delay of the item at `index` in a group whose last animated
    // index is `cap`.
    static double cascade(int index, int cap);
};

struct OSMotionPolicy {
    static double delay(int index, int cap, bool reduced);
};

// The values a Settle or Lift applies: offset, scale about the centre, opacity.
struct SettleValues {
    double x = 0, y = 0, scale = 1, alpha = 1;
    bool operator==(const SettleValues&) const = default;
};

// Lift: the translation that scales a view of size w x h about its centre and
// then moves it by (x, y).
struct LiftTransform {
    double dx, dy, scale;
};
LiftTransform liftTransform(double x, double y, double scale, double w, double h);

// The side-panel arrival transition.
struct ArrivalTransition {
    bool plainFade = false;  // reduce motion: opacity only
    SettleValues from{};
    SettleValues to{};
    MotionCurve insertion{};
    MotionCurve removal{};
};
ArrivalTransition arrivalTransition(double dx, double delay, bool reduce);

// What an arriving item looks like now and how it moves when it lets go.
struct ArriveInputs {
    int index = 0;
    int cap = 14;
    bool insertion = false;
    std::optional<bool> roomReleased;  // absent outside rooms
    bool launchReady = true;
    bool startupDecode = false;
    bool reduceMotion = false;  // the environment's setting
    bool systemReduce = false;  // OSMotion::reduce()
};

struct ArriveLook {
    bool arrives = false;
    bool pending = false;
    double delay = 0;       // for the move and the fade in
    SettleValues settle{};  // what to show now
    double opacity = 1;
    // Insertion transition when the item is added; absent: identity.
    std::optional<SettleValues> insertionFrom;
    double insertionDelay = 0;
};
ArriveLook arriveLook(const ArriveInputs& in);

// One-time local arrival: lowered and dimmed on the first frame.
struct LocalArrivalLook {
    bool pending = false;
    double y = 0;
    double opacity = 1;
    bool animated = true;
};
LocalArrivalLook localArrivalLook(bool ready, bool reduceMotion, std::optional<bool> roomReleased);

// Content refresh: a dip to 0.82 and back, in two ease-outs of 0.07 s.
double contentRefreshOpacity(bool phase, bool reduceMotion);
MotionCurve contentRefreshStep(bool reduceMotion);

}  // namespace tavik
