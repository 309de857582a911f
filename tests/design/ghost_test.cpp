#include "ui/design/ghost_metrics.h"
#include "ui/design/ghost_rows.h"
#include "ui/design/placeholder.h"
#include "ui/design/symbol_view.h"
#include "ui/design/text_block.h"

#include "support/qt/shots.h"
#include "widget_helpers.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace tavik {
namespace {

TEST(Ghost, BarsRepeatEveryThreeRowsAndRowsFade) {
    struct Case {
        int row;
        double upper, lower, opacity;
    };
    const Case cases[] = {{0, 118, 64, 1},  {1, 92, 76, 0.85},  {2, 134, 58, 0.7},  {3, 118, 64, 0.55},
                          {4, 92, 76, 0.4}, {5, 134, 58, 0.25}, {6, 118, 64, 0.25}, {40, 92, 76, 0.25}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(GhostMetrics::upperWidth(c.row), c.upper) << c.row;
        EXPECT_DOUBLE_EQ(GhostMetrics::lowerWidth(c.row), c.lower) << c.row;
        EXPECT_NEAR(GhostMetrics::rowOpacity(c.row), c.opacity, 1e-12) << c.row;
    }
}

TEST(Ghost, FillCountsRowsThatFit) {
    struct Case {
        double height, avatar;
        bool caption;
        int rows;
    };
    const Case cases[] = {
        {100, 26, false, 3},  // floor(108 / 34)
        {100, 26, true, 2},   // floor(68 / 34)
        {0, 26, false, 1},    // never fewer than one
        {10, 26, false, 1},  {-50, 26, true, 1},
        {100, 12, false, 3},                         // rows count at 21 points at least: floor(108 / 29)
        {50, 21, false, 2},                          // 21 + 8 + 21
        {49, 21, false, 1},  {1000, 40, false, 21},  // floor(1008 / 48)
    };
    for (const auto& c : cases)
        EXPECT_EQ(GhostMetrics::fillRows(c.height, c.avatar, c.caption), c.rows) << c.height << " " << c.avatar;
}

TEST(Ghost, RowsDrawFadingBarsOfTheRightWidth) {
    GhostRows rows(6, 26, 8, "Loading conversations");
    rows.resize(320, rows.sizeHint().height());
    const QImage img = test::renderOn(&rows);
    // Row 0: avatar circle at the left, upper bar from x = 36 for 118 points.
    const int y0 = 13 - 7;  // the upper bar of the first row (row centre 13, bars 21 high)
    auto dark = [&](int x, int y) { return qRed(img.pixel(x, y)) < 252; };
    EXPECT_TRUE(dark(36 + 2, y0 + 4));
    EXPECT_TRUE(dark(36 + 116, y0 + 4));
    EXPECT_FALSE(dark(36 + 121, y0 + 4));
    // Field fill is black at 3.8 %: on white, row 0 reads about 245.
    EXPECT_NEAR(qRed(img.pixel(13, 13)), 255 * (1 - 0.038), 1.5);
    // Row 5 is at a quarter of that.
    const int y5 = 5 * (26 + 8) + 13;
    EXPECT_NEAR(qRed(img.pixel(13, y5)), 255 * (1 - 0.038 * 0.25), 1.5);
    // The trailing pill sits against the right edge.
    EXPECT_TRUE(dark(320 - 23, 13));
    EXPECT_EQ(rows.sizeHint().height(), int(std::ceil(GhostRows::contentHeight(6, 26, 8, "Loading conversations"))));
    test::saveShot(&rows, "ghost-rows", 1);
    test::saveShot(&rows, "ghost-rows", 2);
}

TEST(Ghost, NoRowsShowOnlyTheCaption) {
    EXPECT_DOUBLE_EQ(GhostRows::contentHeight(0, 26, 8, QString()), 0);
    const double withCaption = GhostRows::contentHeight(0, 26, 8, "Nothing yet");
    EXPECT_GT(withCaption, 2);
    EXPECT_LT(withCaption, 20);  // the padding is 2, no spacing without rows
    EXPECT_DOUBLE_EQ(GhostRows::contentHeight(2, 26, 8, QString()), 26 + 8 + 26);
}

TEST(Ghost, FillShowsAsManyRowsAsFit) {
    GhostFill fill;
    fill.resize(300, 100);
    EXPECT_EQ(fill.rows(), 3);
    fill.resize(300, 5);
    EXPECT_EQ(fill.rows(), 1);
    GhostFill captioned(26, "Loading");
    captioned.resize(300, 100);
    EXPECT_EQ(captioned.rows(), 2);
    fill.resize(300, 240);
    test::saveShot(&fill, "ghost-fill", 1);
    test::saveShot(&fill, "ghost-fill", 2);
}

TEST(Placeholder, GlyphTitleAndOptionalNote) {
    Placeholder plain("tray", "No conversations");
    EXPECT_EQ(plain.noteView(), nullptr);
    EXPECT_EQ(plain.glyphView()->name(), "tray");
    EXPECT_EQ(plain.titleView()->text(), "No conversations");

    Placeholder noted("magnifyingglass", "No threads match",
                      "Try a different name or message. Long notes wrap onto more lines and stay centred under "
                      "the title.");
    ASSERT_NE(noted.noteView(), nullptr);
    EXPECT_DOUBLE_EQ(noted.noteView()->lineSpacing(), 2);
    noted.resize(300, 220);
    noted.layout()->activate();
    EXPECT_GT(noted.noteView()->lineCount(noted.noteView()->width()), 1);
    // The stack keeps 24 points clear at both sides.
    EXPECT_GE(noted.noteView()->geometry().left(), 24);
    EXPECT_LE(noted.noteView()->geometry().right(), 300 - 24);
    test::saveShot(&noted, "placeholder", 1);
    test::saveShot(&noted, "placeholder", 2);
}

}  // namespace
}  // namespace tavik
