#include "ui/design/tavik_progress_style.h"
#include "support/qt/shots.h"

#include <QProgressBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tavik;

TEST(TavikProgressStyleTest, FractionIsClampedAndNeverFromNonsense) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double value, minimum, maximum, expected;
    } cases[] = {{50, 0, 100, 0.5}, {150, 0, 100, 1}, {-20, 0, 100, 0},
                 {nan, 0, 100, 0},  {5, 0, 0, 0},     {INFINITY, 0, 100, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(TavikProgressStyle::fraction(c.value, c.minimum, c.maximum), c.expected);
}

TEST(TavikProgressStyleTest, HalfABarFillsHalfItsWidthFromTheLeadingEdge) {
    TavikProgressStyle style;
    QProgressBar bar;
    bar.setStyle(&style);
    bar.setTextVisible(false);
    bar.setRange(0, 100);
    bar.setValue(50);
    bar.resize(200, bar.sizeHint().height());
    EXPECT_EQ(bar.sizeHint().height(), TavikProgressStyle::kHeight);
    const QImage shot = test::saveShot(&bar, "tavik-progress-half", 2.0);
    const int y = shot.height() / 2;
    // Dark fill on the left half, the faint track on the right.
    EXPECT_LT(qGray(shot.pixel(shot.width() / 4, y)), 100);
    EXPECT_GT(qGray(shot.pixel(shot.width() * 3 / 4, y)), 150);
}
