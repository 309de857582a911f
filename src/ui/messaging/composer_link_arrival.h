#pragma once
// The arrival of an attached link's chip in the composer: the chip drops in
// from above, grows to full size while its shadow fades, and then its
// outline flashes once, so the eye follows the link into the message. With
// the kit's reduce-motion setting on ("tavik.reduceMotion", read when the
// chip first appears) the chip only fades in where it stands, and the
// outline still flashes.
//
// The sequence starts when the chip is first shown: 0.12 s later it settles
// (a spring lasting `duration`, or an ease-out of 0.16 s with reduce
// motion); once that time has passed the outline lights for 0.03 s and then
// fades over 0.38 s. The waits run on a DelayScheduler; a chip hidden or
// deleted during a wait stops the sequence, with the outline off. A chip
// that has settled never arrives again.
// Main thread only.
#include <QObject>
#include <QPointer>

class QWidget;

namespace tavik {

class AnimatedValue;
class DelayScheduler;

class ComposerLinkArrival : public QObject {
    Q_OBJECT
public:
    static constexpr double kLeadIn = 0.12;
    static constexpr double kReducedSeconds = 0.16;
    static constexpr double kFlashHold = 0.03;
    static constexpr double kFlashFade = 0.38;
    static constexpr double kDrop = 48;
    static constexpr double kStartScale = 0.96;
    static constexpr double kShadowAlpha = 0.10;
    static constexpr double kShadowRadius = 9;
    static constexpr double kShadowDrop = 5;
    static constexpr double kOutlineAlpha = 0.20;
    // The composer's movement length at normal speed; times the link's motion scale.
    static constexpr double kBaseSeconds = 0.44;

    // Attaches to `chip` (owned by it) with the movement's length in seconds.
    static ComposerLinkArrival* attach(QWidget* chip, double duration, DelayScheduler& delays);

    // What the chip looks like now.
    struct Look {
        double opacity = 1;
        double offsetY = 0;  // points; negative is above its place
        double scale = 1;    // about the bottom-leading corner
        double shadowAlpha = 0;
        double outlineAlpha = 0;  // of the primary text colour
    };
    Look look() const;

    double duration() const { return duration_; }
    bool reduceMotion() const { return reduce_; }
    bool settled() const { return settled_; }
    bool highlighted() const { return highlighted_; }

signals:
    // The outline lights (true) and goes out (false).
    void highlightChanged(bool on);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ComposerLinkArrival(QWidget* chip, double duration, DelayScheduler& delays);
    void run();
    void interrupt();
    void settle();
    void light();
    void fade();
    // Runs `step` after `seconds` unless the sequence was interrupted meanwhile.
    void wait(double seconds, void (ComposerLinkArrival::*step)());

    QPointer<QWidget> chip_;
    DelayScheduler& delays_;
    double duration_;
    bool reduce_ = false;
    bool started_ = false;
    bool running_ = false;
    bool settled_ = false;
    bool highlighted_ = false;
    unsigned generation_ = 0;
    class Effect;
    Effect* effect_;
    AnimatedValue* progress_;  // 0 before settling, 1 settled
    AnimatedValue* outline_;   // the outline's opacity
};

}  // namespace tavik
