#pragma once
// The clock the kit's animations run on in the widget tests: Qt's animation
// timer is handed to a driver that moves only when a test advances it, so an
// animation is exactly as far along as the test says, however busy the
// machine is.
namespace tavik::test {

// Installs a fresh manual driver; QtApplication does it before every test.
void installAnimationClock();

// Moves every running animation forward by `ms` milliseconds, in frame-sized
// steps, letting events run between the steps.
void advanceAnimations(int ms);

}  // namespace tavik::test
