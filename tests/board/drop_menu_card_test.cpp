// The drop menu's vertical geometry: list and card heights by row count, the
// largest scroll offset, keeping the cursor row in view, which row a point
// falls on, and the scroll bar's thumb.
#include "core/board/drop_menu_card.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace tavik::test {
namespace {

TEST(DropMenuCardTest, HeightsAndLargestOffsetFollowTheRowCount) {
    struct Case {
        int rows;
        double list, content, card, maxScroll;
    };
    for (const auto& c : std::vector<Case>{{-3, 65, 0, 185, 0},
                                           {0, 65, 0, 185, 0},
                                           {1, 65, 65, 185, 0},
                                           {7, 479, 479, 599, 0},
                                           {8, 479, 548, 599, 69},
                                           {10, 479, 686, 599, 207}}) {
        SCOPED_TRACE(c.rows);
        EXPECT_DOUBLE_EQ(DropMenuCard::visibleListH(c.rows), c.list);
        EXPECT_DOUBLE_EQ(DropMenuCard::contentH(c.rows), c.content);
        EXPECT_DOUBLE_EQ(DropMenuCard::height(c.rows), c.card);
        EXPECT_DOUBLE_EQ(DropMenuCard::maxScroll(c.rows), c.maxScroll);
    }
}

TEST(DropMenuCardTest, ScrollingToTheCursorShowsItsWholeRowWithinTheRange) {
    struct Case {
        int cursor;
        double from;
        int rows;
        double to;
    };
    for (const auto& c : std::vector<Case>{
             {9, 0, 10, 207},    // row 9's bottom (686) brought to the viewport's bottom
             {0, 207, 10, 0},    // row 0's top brought to the top
             {4, 100, 10, 100},  // already whole in view: unchanged
             {7, 0, 8, 69},
             {2, 0, 3, 0},      // nothing to scroll
             {50, 0, 10, 207},  // past the end: held at the largest offset
             {-2, 30, 10, 0},   // before the start: held at 0
             {3, std::numeric_limits<double>::quiet_NaN(), 10, 0},
         }) {
        SCOPED_TRACE(testing::Message() << c.cursor << " from " << c.from << " of " << c.rows);
        EXPECT_DOUBLE_EQ(DropMenuCard::scrollToShow(c.cursor, c.from, c.rows), c.to);
    }
}

TEST(DropMenuCardTest, APointFallsOnARowButNotInTheGapOrOutsideTheList) {
    struct Case {
        double y;
        int rows;
        double scroll;
        std::optional<int> row;
    };
    for (const auto& c : std::vector<Case>{
             {112, 3, 0, 0},
             {177, 3, 0, 0},             // a row's bottom edge still counts
             {179, 3, 0, std::nullopt},  // in the gap under row 0
             {181, 3, 0, 1},
             {100, 3, 0, std::nullopt},  // the header
             {177, 1, 0, 0},
             {178, 1, 0, std::nullopt},  // below a one-row list
             {112, 10, 69, 1},           // scrolled by one row
             {590, 10, 0, 6},
             {592, 10, 0, std::nullopt},   // below the seven visible rows
             {240, 2, 100, std::nullopt},  // scrolled past the last row
             {150, 0, 0, std::nullopt},
         }) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " rows " << c.rows << " scroll " << c.scroll);
        EXPECT_EQ(DropMenuCard::rowIndex(c.y, c.rows, c.scroll), c.row);
    }
}

TEST(DropMenuCardTest, TheThumbSpansTheTrackInProportionAndOnlyWhenTheListScrolls) {
    EXPECT_FALSE(DropMenuCard::scrollThumb(0, 0));
    EXPECT_FALSE(DropMenuCard::scrollThumb(7, 40));

    const auto top = DropMenuCard::scrollThumb(8, 0);
    ASSERT_TRUE(top);
    EXPECT_DOUBLE_EQ(top->top, 116);
    EXPECT_NEAR(top->height, 479.0 * 471.0 / 548.0, 1e-9);
    EXPECT_NEAR(top->height, 411.7, 0.05);

    // At the largest offset the thumb's bottom meets the track's end.
    const auto end = DropMenuCard::scrollThumb(8, 69);
    ASSERT_TRUE(end);
    EXPECT_NEAR(end->top + end->height, 116 + 479 - 8, 1e-9);
    EXPECT_EQ(DropMenuCard::scrollThumb(8, 500), end);
    EXPECT_EQ(DropMenuCard::scrollThumb(8, -20), top);

    // A long list keeps a thumb that can still be grabbed.
    EXPECT_DOUBLE_EQ(DropMenuCard::scrollThumb(1000, 0)->height, 28);
}

TEST(DropOfferTest, RowsAreTheSameRowWhenTheirIdsMatch) {
    const DropOffer note{"make:note", "New note", "a thought", DropOffer::Make{"note", {}}, std::nullopt, std::nullopt};
    DropOffer renamed = note;
    renamed.title = "Another title";
    renamed.act = DropOffer::Link{"n-1"};
    EXPECT_EQ(note, renamed);
    renamed.id = "link:n-1";
    EXPECT_NE(note, renamed);
    EXPECT_NE(DropOffer::Act(DropOffer::Make{"note", {{"assembledKind", "claim"}}}),
              DropOffer::Act(DropOffer::Make{"note", {}}));
}

}  // namespace
}  // namespace tavik::test
