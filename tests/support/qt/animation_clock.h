#pragma once
// The clock the kit's animations run on in the widget tests: Qt's animation
// timer is handed to a driver that moves only when a test advances it, so an
// animation is exactly as far along as the test says, however busy the
// machine is.
class QVariantAnimation;

namespace tavik::test {

// Installs a fresh manual driver; QtApplication does it before every test.
void installAnimationClock();

// Moves every running animation forward by `ms` milliseconds, in frame-sized
// steps, letting events run between the steps.
void advanceAnimations(int ms);

// Keeps Qt's animation timer ticking while it lives. When the last running
// animation stops, Qt starts its timer's bookkeeping over at the next start,
// which the manual clock cannot follow: the next animation would take all the
// manual time so far as its first step. A test that starts an animation after
// an earlier one has finished, and looks at it half way, holds a keeper.
class AnimationClockKeeper {
public:
    AnimationClockKeeper();
    ~AnimationClockKeeper();
    AnimationClockKeeper(const AnimationClockKeeper&) = delete;
    AnimationClockKeeper& operator=(const AnimationClockKeeper&) = delete;

private:
    QVariantAnimation* ticking_;
};

}  // namespace tavik::test
