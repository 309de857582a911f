#include "ui/health/test_only_marker.h"

#include "core/health/test_mode.h"
#include "core/platform/preferences.h"
#include "core/util/main_thread.h"
#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"

#include <QApplication>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace tavik {
namespace {

class TestOnlyMarkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mode tells its observers on the main thread, through Qt as in the program.
        MainThread::install(
            [](std::function<void()> work) { QMetaObject::invokeMethod(qApp, std::move(work), Qt::QueuedConnection); });
        setSwitches(false, false, false);
        window.resize(640, 400);
    }
    void TearDown() override {
        setSwitches(false, false, false);
        MainThread::install(nullptr);
    }
    void setSwitches(bool on, bool mute, bool hidden) {
        Preferences::standard().set(TestMode::kMarkerHiddenKey, hidden);
        mode.setOn(on);
        mode.setMute(mute);
        QApplication::processEvents();
    }

    test::AnimationClockKeeper keeper;
    TestMode mode;
    QWidget window;
};

TEST_F(TestOnlyMarkerTest, ShownOnlyWhileOnAndNotHiddenFollowingTheMode) {
    struct Case {
        bool on, mute, hidden;
        bool shown;
        const char* detail;
    };
    const Case cases[] = {
        {false, false, false, false, "demo workspace"}, {false, true, false, false, "demo workspace · AI paused"},
        {true, false, false, true, "demo workspace"},   {true, true, false, true, "demo workspace · AI paused"},
        {true, false, true, false, "demo workspace"},
    };
    auto* marker = new TestOnlyMarker(mode, &window);
    EXPECT_EQ(marker->accessibleName(), "tavik.native.testonly.marker");
    EXPECT_TRUE(marker->testAttribute(Qt::WA_TransparentForMouseEvents));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << c.mute << c.hidden);
        setSwitches(c.on, c.mute, c.hidden);
        EXPECT_EQ(marker->wanted(), c.shown);
        EXPECT_EQ(marker->detail(), QString::fromUtf8(c.detail));
        test::advanceAnimations(200);
        EXPECT_EQ(!marker->isHidden(), c.shown);
        EXPECT_DOUBLE_EQ(marker->opacity(), c.shown ? 1 : 0);
    }
}

TEST_F(TestOnlyMarkerTest, FadesInAndOut) {
    auto* marker = new TestOnlyMarker(mode, &window);
    setSwitches(true, false, false);
    EXPECT_FALSE(marker->isHidden());
    test::advanceAnimations(40);
    EXPECT_GT(marker->opacity(), 0);
    EXPECT_LT(marker->opacity(), 1);
    test::advanceAnimations(160);
    EXPECT_DOUBLE_EQ(marker->opacity(), 1);

    setSwitches(false, false, false);
    EXPECT_FALSE(marker->isHidden()) << "still fading out";
    test::advanceAnimations(40);
    EXPECT_GT(marker->opacity(), 0);
    test::advanceAnimations(160);
    EXPECT_TRUE(marker->isHidden());
}

TEST_F(TestOnlyMarkerTest, SitsAtTheBottomCentreAndIsDrawn) {
    window.setAutoFillBackground(true);
    window.show();
    auto* marker = new TestOnlyMarker(mode, &window);
    marker->placeInParent();
    setSwitches(true, false, false);
    test::advanceAnimations(200);

    auto pillInWindow = [&] { return marker->pillRect().translated(marker->pos()); };
    EXPECT_EQ(marker->size(), marker->sizeHint());
    EXPECT_NEAR(pillInWindow().bottom(), window.height() - TestOnlyMarker::kBottomGap, 1);
    EXPECT_NEAR(pillInWindow().center().x(), window.width() / 2.0, 1);
    const double plainWidth = marker->pillRect().width();

    setSwitches(true, true, false);
    EXPECT_GT(marker->pillRect().width(), plainWidth) << "the longer detail widens the pill";
    window.resize(900, 500);
    EXPECT_NEAR(pillInWindow().bottom(), 500 - TestOnlyMarker::kBottomGap, 1);
    EXPECT_NEAR(pillInWindow().center().x(), 450, 1);

    setSwitches(true, false, false);
    const QImage plain = test::saveShot(marker, "test_only_marker", 2);
    setSwitches(true, true, false);
    const QImage paused = test::saveShot(marker, "test_only_marker_ai_paused", 2);
    // A dark capsule with its light dot at the leading end.
    const QRectF pill = marker->pillRect();
    const QPointF dot(pill.left() + 13 + 3, pill.center().y());
    EXPECT_GT(qGray(paused.pixel((dot * 2).toPoint())), 200);
    EXPECT_LT(qGray(paused.pixel(((pill.topLeft() + QPointF(pill.height(), 3)) * 2).toPoint())), 140);
    EXPECT_EQ(plain.width() < paused.width(), true);
}

}  // namespace
}  // namespace tavik
