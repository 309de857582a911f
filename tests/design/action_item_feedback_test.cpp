#include "ui/design/action_item_feedback.h"

#include "support/qt/animation_clock.h"
#include "support/qt/shots.h"
#include "ui/design/motion.h"
#include "ui/design/os.h"

#include "widget_helpers.h"

#include <QAbstractButton>
#include <QPainter>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace tavik {
namespace {

// A toolbar action drawn as white text, as on the dark toolbar.
class ToolbarActionItem : public QAbstractButton {
public:
    explicit ToolbarActionItem(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setText("Share");
        setFixedSize(64, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::white);
        p.setFont(OS::tavikText(12, QFont::Medium));
        p.drawText(rect(), Qt::AlignCenter, text());
    }
};

class ActionItemFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        OSMotion::setReduce(false);
        bar.setAutoFillBackground(true);
        QPalette palette = bar.palette();
        palette.setColor(QPalette::Window, OS::night());
        bar.setPalette(palette);
        bar.resize(80, 44);
        item->move(8, 8);
        feedback = ActionItemFeedback::attach(item);
    }
    void TearDown() override { OSMotion::setReduce(false); }

    test::AnimationClockKeeper keeper;
    QWidget bar;
    ToolbarActionItem* item = new ToolbarActionItem(&bar);
    ActionItemFeedback* feedback = nullptr;
};

TEST_F(ActionItemFeedbackTest, HoverAndPressEaseInAtTheirOwnPace) {
    EXPECT_EQ(ActionItemFeedback::attach(item), feedback) << "one feedback per item";
    EXPECT_DOUBLE_EQ(feedback->surfaceOpacity(), 0);
    EXPECT_DOUBLE_EQ(feedback->itemOpacity(), 1);

    test::hoverIn(item);
    EXPECT_TRUE(feedback->hovering());
    test::advanceAnimations(56);
    EXPECT_GT(feedback->surfaceOpacity(), 0);
    EXPECT_LT(feedback->surfaceOpacity(), 0.065);
    test::advanceAnimations(72);
    EXPECT_DOUBLE_EQ(feedback->surfaceOpacity(), 0.065);

    QTest::mousePress(item, Qt::LeftButton, {}, QPoint(30, 14));
    EXPECT_TRUE(feedback->pressed());
    test::advanceAnimations(40);
    EXPECT_GT(feedback->surfaceOpacity(), 0.065);
    EXPECT_LT(feedback->surfaceOpacity(), 0.13);
    test::advanceAnimations(48);
    EXPECT_DOUBLE_EQ(feedback->surfaceOpacity(), 0.13);
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(30, 14));
    test::advanceAnimations(100);
    EXPECT_DOUBLE_EQ(feedback->surfaceOpacity(), 0.065);

    test::hoverOut(item);
    test::advanceAnimations(130);
    EXPECT_DOUBLE_EQ(feedback->surfaceOpacity(), 0);
}

TEST_F(ActionItemFeedbackTest, StatesTable) {
    struct Case {
        bool enabled, hovered, pressed, reduce;
        double surface, opacity;
    };
    const Case cases[] = {
        {true, false, false, false, 0, 1},   {true, true, false, false, 0.065, 1}, {true, true, true, false, 0.13, 1},
        {true, false, true, true, 0.13, 1},  {true, true, false, true, 0.065, 1},  {false, true, false, false, 0, 0.45},
        {false, true, true, false, 0, 0.45}, {false, false, false, true, 0, 0.45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.hovered << c.pressed << c.reduce);
        ToolbarActionItem button(&bar);
        auto* look = ActionItemFeedback::attach(&button);
        OSMotion::setReduce(c.reduce);
        button.setEnabled(c.enabled);
        if (c.hovered) test::hoverIn(&button);
        if (c.pressed) QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(30, 14));
        EXPECT_DOUBLE_EQ(look->surfaceTarget(), c.surface);
        EXPECT_DOUBLE_EQ(look->itemOpacity(), c.opacity);
        // With reduce motion on, the surface is there at once.
        if (c.reduce) EXPECT_DOUBLE_EQ(look->surfaceOpacity(), c.surface);
        test::advanceAnimations(200);
        EXPECT_DOUBLE_EQ(look->surfaceOpacity(), c.surface);
        if (c.pressed) QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(30, 14));
    }
}

TEST_F(ActionItemFeedbackTest, SurfaceLetsClicksThroughAndIsDrawn) {
    int clicks = 0;
    QObject::connect(item, &QAbstractButton::clicked, [&] { ++clicks; });
    QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(30, 14));
    EXPECT_EQ(clicks, 1);

    OSMotion::setReduce(true);
    const QPoint corner(8 + 4, 8 + 14);  // inside the rounded surface, left of the text
    const QImage idle = test::saveShot(&bar, "action_item_feedback_idle");
    test::hoverIn(item);
    const QImage hover = test::saveShot(&bar, "action_item_feedback_hover");
    QTest::mousePress(item, Qt::LeftButton, {}, QPoint(30, 14));
    const QImage pressed = test::saveShot(&bar, "action_item_feedback_pressed");
    QTest::mouseRelease(item, Qt::LeftButton, {}, QPoint(30, 14));
    item->setEnabled(false);
    const QImage disabled = test::saveShot(&bar, "action_item_feedback_disabled");
    // The white surface lightens the dark bar, more when pressed; never when disabled.
    const int idleLevel = qGray(idle.pixel(corner));
    EXPECT_GT(qGray(hover.pixel(corner)), idleLevel);
    EXPECT_GT(qGray(pressed.pixel(corner)), qGray(hover.pixel(corner)));
    EXPECT_EQ(qGray(disabled.pixel(corner)), idleLevel);
    // Outside the item the bar is untouched.
    EXPECT_EQ(pressed.pixel(2, 2), idle.pixel(2, 2));
}

}  // namespace
}  // namespace tavik
