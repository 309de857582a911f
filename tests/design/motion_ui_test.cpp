// The shared motion helpers: the interface's spring numbers, the spring-driven
// value animation on the manual animation clock, the emerge entrance read
// back from pixels, and click claims following a widget in its window.
#include "ui/design/motion_ui.h"

#include "support/qt/animation_clock.h"

#include "widget_helpers.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace tavik {
namespace {

TEST(MotionUITest, InterfaceSpringNumbers) {
    EXPECT_NEAR(MotionUI::response(380), 0.3223, 0.00005);
    EXPECT_NEAR(MotionUI::fraction(380, 30), 0.7695, 0.00005);
    const MotionCurve& c = MotionUI::spring();
    EXPECT_EQ(c.kind, MotionCurve::Kind::spring);
    EXPECT_DOUBLE_EQ(c.spring.response, MotionUI::response(380));
    EXPECT_DOUBLE_EQ(c.spring.damping, MotionUI::fraction(380, 30));
    EXPECT_EQ(&MotionUI::spring(), &MotionUI::spring());  // made once and kept
}

TEST(MotionUITest, SpringAnimationFollowsTheSpringAndEndsOnTarget) {
    test::AnimationClockKeeper keep;
    auto animation = std::unique_ptr<SpringAnimation>(SpringAnimation::make(0.0, 100.0, 380, 30));
    const Spring spring{MotionUI::response(380), MotionUI::fraction(380, 30)};
    EXPECT_EQ(animation->duration(), static_cast<int>(std::ceil(spring.settleTime() * 1000)));
    animation->start();
    test::advanceAnimations(80);
    const double t = animation->currentTime() / 1000.0;
    EXPECT_NEAR(animation->currentValue().toDouble(), 100 * spring.value(t), 1e-6);
    EXPECT_GT(animation->currentValue().toDouble(), 50);
    // Under-damped: it overshoots on its way to rest.
    double peak = 0;
    while (animation->state() == QAbstractAnimation::Running) {
        test::advanceAnimations(8);
        peak = std::max(peak, animation->currentValue().toDouble());
    }
    EXPECT_GT(peak, 100.5);
    EXPECT_DOUBLE_EQ(animation->currentValue().toDouble(), 100);
}

// A white stage with a red square at (50, 50), 100 by 100.
struct Stage {
    QWidget parent;
    QWidget* content;
    Stage() {
        parent.resize(200, 200);
        parent.setAutoFillBackground(true);
        QPalette pal = parent.palette();
        pal.setColor(QPalette::Window, Qt::white);
        parent.setPalette(pal);
        content = new QWidget(&parent);
        content->setGeometry(50, 50, 100, 100);
        content->setAutoFillBackground(true);
        pal.setColor(QPalette::Window, Qt::red);
        content->setPalette(pal);
        parent.show();
    }
    QImage shot() { return test::renderOn(&parent); }
};

TEST(MotionUITest, EmergeDrawsTheGrabScaledAboutItsAnchorAndFaded) {
    Stage stage;
    const QImage plain = stage.shot();
    EmergeOverlay overlay(stage.content, EmergeTransform{1, QPointF(0.5, 1), 0.9, 0.5}, &stage.parent);
    stage.content->hide();
    overlay.show();

    const QImage full = stage.shot();
    EXPECT_TRUE(full == plain) << "at progress 1 it is the content itself";
    overlay.setProgress(1.5);
    EXPECT_TRUE(stage.shot() == full) << "past 1 it holds at 1";

    overlay.setProgress(-1);
    const QImage gone = stage.shot();
    EXPECT_EQ(gone.pixelColor(100, 100), QColor(Qt::white));
    EXPECT_EQ(gone.pixelColor(100, 145), QColor(Qt::white));

    // Half way: 0.95 wide and 0.75 tall, standing on the bottom edge, half opaque.
    overlay.setProgress(0.5);
    const QImage half = stage.shot();
    EXPECT_EQ(half.pixelColor(100, 60), QColor(Qt::white));  // above the shrunk top (75)
    const QColor mid = half.pixelColor(100, 120);
    EXPECT_NEAR(mid.red(), 255, 2);
    EXPECT_NEAR(mid.green(), 128, 3);
    EXPECT_EQ(half.pixelColor(51, 120), QColor(Qt::white));  // left of the shrunk side (52.5)
}

TEST(MotionUITest, EmergeShowsTheContentAtTheEndOrLeavesItHidden) {
    test::AnimationClockKeeper keep;
    Stage stage;
    stage.content->hide();
    QPointer<EmergeOverlay> in = emerge(stage.content, QPointF(0.5, 1), 0.96, 0.9, true, MotionUI::spring());
    ASSERT_TRUE(in);
    EXPECT_FALSE(stage.content->isVisible());
    EXPECT_DOUBLE_EQ(in->progress(), 0);
    test::pump(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(in);
    EXPECT_TRUE(stage.content->isVisible());

    QPointer<EmergeOverlay> out = emerge(stage.content, QPointF(0.5, 1), 0.96, 0.9, false, MotionUI::spring());
    ASSERT_TRUE(out);
    test::pump(1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(out);
    EXPECT_FALSE(stage.content->isVisible());
    EXPECT_EQ(stage.shot().pixelColor(100, 100), QColor(Qt::white));
}

class ClaimsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClickClaims::install({[this](const std::string& key, const QRectF& r) { claims[key] = r; },
                              [this](const std::string& key) { claims.erase(key); }});
    }
    void TearDown() override { ClickClaims::uninstall(); }
    std::map<std::string, QRectF> claims;
};

TEST_F(ClaimsTest, AClaimFollowsItsWidgetAndLeavesWithIt) {
    QWidget window;
    window.resize(400, 300);
    auto* panel = new QWidget(&window);
    panel->setGeometry(10, 10, 300, 200);
    auto* button = new QWidget(panel);
    button->setGeometry(20, 30, 50, 40);
    claimsClicks(button, "chrome.button");
    EXPECT_TRUE(claims.empty()) << "nothing is claimed before it shows";

    window.show();
    EXPECT_EQ(claims["chrome.button"], QRectF(30, 40, 50, 40));
    button->move(60, 30);
    EXPECT_EQ(claims["chrome.button"], QRectF(70, 40, 50, 40));
    panel->move(100, 10);  // a parent's move carries it along
    EXPECT_EQ(claims["chrome.button"], QRectF(160, 40, 50, 40));
    button->resize(80, 40);
    EXPECT_EQ(claims["chrome.button"], QRectF(160, 40, 80, 40));

    button->hide();
    EXPECT_FALSE(claims.count("chrome.button"));
    button->show();
    EXPECT_EQ(claims["chrome.button"], QRectF(160, 40, 80, 40));
    delete button;
    EXPECT_TRUE(claims.empty());
}

}  // namespace
}  // namespace tavik
