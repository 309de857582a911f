#include "ui/design/feedback.h"
#include "ui/design/motion.h"
#include "ui/design/os_button.h"

#include "widget_helpers.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(Feedback, PressShrinksOnlyWhenItMay) {
    struct Case {
        bool enabled, pressed, reduce;
        double scale, opacity;
    };
    const Case cases[] = {{true, true, false, 0.96, 1},
                          {true, false, false, 1, 1},
                          {true, true, true, 1, 1},
                          {false, true, false, 1, 0.45},
                          {false, false, true, 1, 0.45}};
    for (const auto& c : cases) {
        const PressLook look = pressLook(c.enabled, c.pressed, c.reduce);
        EXPECT_DOUBLE_EQ(look.scale, c.scale);
        EXPECT_DOUBLE_EQ(look.opacity, c.opacity);
        EXPECT_EQ(look.animated, !c.reduce);
    }
}

TEST(Feedback, SurfaceAndRingOpacities) {
    EXPECT_DOUBLE_EQ(feedbackSurfaceOpacity(true, false, true), 0.13);
    EXPECT_DOUBLE_EQ(feedbackSurfaceOpacity(true, true, true), 0.13);
    EXPECT_DOUBLE_EQ(feedbackSurfaceOpacity(true, true, false), 0.065);
    EXPECT_DOUBLE_EQ(feedbackSurfaceOpacity(true, false, false), 0);
    EXPECT_DOUBLE_EQ(feedbackSurfaceOpacity(false, true, true), 0);  // disabled never shows it
    EXPECT_DOUBLE_EQ(feedbackLabelOpacity(false, true), 0.45);
    EXPECT_DOUBLE_EQ(feedbackLabelOpacity(false, false), 1);
    EXPECT_DOUBLE_EQ(fieldRingOpacity(true, true), 0.55);
    EXPECT_DOUBLE_EQ(fieldRingOpacity(true, false), 0);
    EXPECT_EQ(feedbackInk(std::nullopt, true, Qt::black), QColor(Qt::white));
    EXPECT_EQ(feedbackInk(std::nullopt, false, Qt::black), QColor(Qt::black));
    EXPECT_EQ(feedbackInk(QColor(Qt::red), true, Qt::black), QColor(Qt::red));
}

TEST(Feedback, ShapesFillTheirRectangle) {
    const QRectF r(0, 0, 40, 20);
    EXPECT_TRUE(OSFeedbackShape::circle().path(r).contains(QPointF(20, 10)));
    EXPECT_FALSE(OSFeedbackShape::circle().path(r).contains(QPointF(2, 10)));  // a circle of the short side
    EXPECT_TRUE(OSFeedbackShape::capsule().path(r).contains(QPointF(2, 10)));
    EXPECT_FALSE(OSFeedbackShape::capsule().path(r).contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(OSFeedbackShape::rounded(2).path(r).contains(QPointF(1, 1)));
}

TEST(Feedback, DisabledButtonDropsHoverUntilThePointerReturns) {
    OSButton b;
    b.resize(30, 30);
    b.useFeedback({OSFeedbackShape::circle(), true, std::nullopt, true});
    test::hoverIn(&b);
    EXPECT_TRUE(b.hovering());
    b.setEnabled(false);
    EXPECT_FALSE(b.hovering());
    b.setEnabled(true);
    EXPECT_FALSE(b.hovering());  // only a new entry brings it back
    test::hoverOut(&b);
    test::hoverIn(&b);
    EXPECT_TRUE(b.hovering());
}

TEST(Feedback, DisabledWithoutDimmingKeepsFullOpacityAndNoSurface) {
    OSButton b;
    b.resize(30, 30);
    b.useFeedback({OSFeedbackShape::circle(), true, std::nullopt, false});
    b.setEnabled(false);
    EXPECT_DOUBLE_EQ(b.labelOpacity(), 1);
    test::hoverIn(&b);
    EXPECT_DOUBLE_EQ(b.currentSurfaceOpacity(), 0);
}

}  // namespace
}  // namespace tavik
