#include "ui/design/design_environment.h"
#include "ui/design/motion_effects.h"

#include "widget_helpers.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(Arrival, HeldByTheRoomThenRisesIntoPlace) {
    QWidget room;
    DesignEnvironment::setRoomReleased(&room, false);
    auto* item = new QLabel("Row", &room);
    auto* arrive = Arrive::attach(item, 1, 14, false);
    EXPECT_TRUE(arrive->look().pending);
    EXPECT_DOUBLE_EQ(arrive->current().y, 7.2);
    EXPECT_DOUBLE_EQ(arrive->current().alpha, 0);

    room.show();
    DesignEnvironment::setRoomReleased(&room, true);
    EXPECT_FALSE(arrive->look().pending);
    EXPECT_DOUBLE_EQ(arrive->look().delay, 0.04);  // stagger 0.02 plus 0.02 inside a room
    test::pump(30);
    EXPECT_GT(arrive->current().y, 7);  // still waiting out its delay
    test::pump(500);
    EXPECT_DOUBLE_EQ(arrive->current().y, 0);
    EXPECT_DOUBLE_EQ(arrive->current().alpha, 1);

    // Back to pending is not animated.
    DesignEnvironment::setRoomReleased(&room, false);
    EXPECT_DOUBLE_EQ(arrive->current().alpha, 0);
}

TEST(Arrival, GroupsDoNotWaitForTheRoom) {
    QWidget room;
    DesignEnvironment::setRoomReleased(&room, false);
    auto* group = new QWidget(&room);
    auto* arrive = Arrive::attachGroup(group, 0);
    EXPECT_TRUE(arrive->look().pending);  // the group itself waits
    auto* inner = new QLabel("Inside", group);
    EXPECT_FALSE(DesignEnvironment::roomReleased(inner).has_value());
    auto* nested = Arrive::attach(inner, 0, 14, false);
    EXPECT_FALSE(nested->look().pending);
}

TEST(Arrival, StartupDecodeShowsEverythingAtOnce) {
    QWidget launch;
    DesignEnvironment::setLaunchReady(&launch, false);
    DesignEnvironment::setStartupDecode(&launch, true);
    auto* item = new QLabel("Row", &launch);
    auto* arrive = Arrive::attach(item, 3, 14, true);
    EXPECT_FALSE(arrive->look().pending);
    EXPECT_DOUBLE_EQ(arrive->current().alpha, 1);
}

TEST(Arrival, LocalArrivalDrawsOnceLoweredThenSettles) {
    QWidget host;
    auto* item = new QLabel("Card", &host);
    auto* local = LocalArrival::attach(item);
    EXPECT_FALSE(local->ready());
    host.show();
    test::pump(400);
    EXPECT_TRUE(local->ready());
}

// A settled effect draws its widget exactly where and as large as the widget
// draws itself, at 1x and at 2x (a HiDPI screen, a 2x picture), also inside
// another settled effect (an arriving row inside a sliding panel).
TEST(Arrival, ASettledEffectDrawsInPlaceAtEveryPixelRatio) {
    for (const double ratio : {1.0, 2.0}) {
        const auto render = [ratio](bool effect) {
            QWidget host;
            host.resize(120, 80);
            auto* panel = new QWidget(&host);
            panel->setGeometry(10, 10, 100, 60);
            auto* box = new QWidget(panel);
            box->setGeometry(30, 20, 40, 20);
            box->setAutoFillBackground(true);
            box->setPalette(QPalette(Qt::black));
            if (effect) {
                panel->setGraphicsEffect(new SettleEffect(panel));
                box->setGraphicsEffect(new SettleEffect(box));
            }
            QImage image(QSize(120, 80) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            host.show();
            host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        EXPECT_EQ(render(true), render(false)) << "pixel ratio " << ratio;
    }
}

}  // namespace
}  // namespace tavik
