#pragma once
// The motion helpers the views of every room share: the interface's spring
// parameters, a value animation driven by a stiffness and damping pair, the
// "emerge" entrance (content grows out of an anchor while it fades in), and
// the reports of a widget's frame in its window, one of which claims that
// frame for clicks over the shell's pass-through areas.
#include "ui/design/motion.h"

#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <string>

class QPainter;

namespace tavik {

struct MotionUI {
    // The response time (seconds) and damping fraction of a unit-mass spring
    // given by stiffness k and damping c: 2π/√k and c/(2√k).
    static double response(double stiffness);
    static double fraction(double stiffness, double damping);

    // The interface's shared response spring, stiffness 380 and damping 30
    // (the board's hover glow): flow faces, chat threads and conversation
    // rows, the notice banner, the performance overlay and the lead panel's
    // small confirmations all move with it. Made on first use and kept.
    static const MotionCurve& spring();
};

// A value animation along a unit-mass spring (stiffness, damping, starting at
// rest) from the start value to the end value; it lasts as long as the spring
// takes to settle. Callers may shorten it with setDuration.
class SpringAnimation : public QVariantAnimation {
    Q_OBJECT
public:
    SpringAnimation(double stiffness, double damping, QObject* parent = nullptr);
    // An animation of `from` to `to`, not started.
    static SpringAnimation* make(const QVariant& from, const QVariant& to, double stiffness, double damping,
                                 QObject* parent = nullptr);

    double stiffness() const { return stiffness_; }
    double damping() const { return damping_; }
    // The spring's progress (0 at the start, 1 at rest) after t seconds.
    double springProgress(double seconds) const;

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    double stiffness_, damping_;
    Spring spring_;
    double settle_;  // seconds
};

// Content scaled about a unit anchor from (fromX, fromY) to full size and
// faded in, as progress runs from 0 to 1. Progress outside 0 to 1 is held at
// the nearer end.
struct EmergeTransform {
    double progress = 1;
    QPointF anchor{0.5, 0.5};
    double fromX = 1;
    double fromY = 1;

    double clampedProgress() const;
    double opacity() const { return clampedProgress(); }
    double scaleX() const { return fromX + (1 - fromX) * clampedProgress(); }
    double scaleY() const { return fromY + (1 - fromY) * clampedProgress(); }
    // Where content drawn in `rect` lands.
    QRectF mapped(const QRectF& rect) const;
    // Draws the picture of the content into `rect` transformed and faded.
    void paint(QPainter& painter, const QPixmap& picture, const QRectF& rect) const;
};

// Draws a grab of a widget through an EmergeTransform, in the widget's place.
// While it runs the widget itself stays hidden; an entrance shows it at the
// end, an exit leaves it hidden. The overlay deletes itself when done.
class EmergeOverlay : public QWidget {
    Q_OBJECT
public:
    EmergeOverlay(QWidget* content, const EmergeTransform& from, QWidget* parent);
    void setProgress(double progress);
    double progress() const { return transform_.progress; }

signals:
    void done();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EmergeTransform transform_;
    QPixmap picture_;
};

// The emerge transition: the content grows from (fromX, fromY) about the
// anchor and fades in (`inserting`), or shrinks and fades out in reverse.
// Without a parent to draw in, or with an instant curve, the content just
// shows or hides. Returns the running overlay, or null.
EmergeOverlay* emerge(QWidget* content, QPointF anchor, double fromX, double fromY, bool inserting,
                      const MotionCurve& curve);

// Calls `report` with the widget's frame in its window's coordinates when it
// is first shown and whenever that frame changes (the widget or any parent
// moving or resizing), and `gone` when it is hidden or destroyed.
class FrameReporter : public QObject {
    Q_OBJECT
public:
    static FrameReporter* attach(QWidget* widget, std::function<void(const QRectF&)> report,
                                 std::function<void()> gone = {});
    ~FrameReporter() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FrameReporter(QWidget* widget, std::function<void(const QRectF&)> report, std::function<void()> gone);
    void watchChain();
    void measure();
    void leave();

    QPointer<QWidget> widget_;
    std::function<void(const QRectF&)> report_;
    std::function<void()> gone_;
    QRectF last_;
    bool shown_ = false;
};

// Where click claims are written: the program points it at the shell model.
// Until then claims go nowhere.
struct ClickClaims {
    std::function<void(const std::string& key, const QRectF& windowRect)> claim;
    std::function<void(const std::string& key)> unclaim;

    static void install(ClickClaims hooks);
    static void uninstall();
};

// Claims the widget's frame in its window for clicks under `key` while it is
// shown, following it as it moves; the claim goes when it hides or dies.
FrameReporter* claimsClicks(QWidget* widget, const std::string& key);

}  // namespace tavik
