#include "support/qt/qt_application.h"

#include "support/qt/animation_clock.h"
#include "support/temp_home.h"

#include <QApplication>

namespace tavik::test {
namespace {

// Every test starts on a fresh animation clock at zero.
class AnimationClockReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { installAnimationClock(); }
};

}  // namespace

QtApplication::QtApplication(std::string name) : name_(std::move(name)) {}

QtApplication::QtApplication(std::string name, bool tempHome, std::function<void()> started)
    : name_(std::move(name)), tempHome_(tempHome), started_(std::move(started)) {}

QtApplication::~QtApplication() = default;

void QtApplication::SetUp() {
    if (tempHome_) home_ = std::make_unique<TempHome>();
    // Offscreen unless a run asks for a real display (the Xvfb runs).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    argv_[0] = name_.data();
    argv_[1] = nullptr;
    app_ = std::make_unique<QApplication>(argc_, argv_);
    installAnimationClock();
    ::testing::UnitTest::GetInstance()->listeners().Append(new AnimationClockReset);
    if (started_) started_();
}

void QtApplication::TearDown() {
    app_.reset();
    home_.reset();
}

}  // namespace tavik::test
