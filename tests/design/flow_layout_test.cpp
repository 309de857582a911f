// Rows of chips that wrap like words: the arithmetic over the edge cases, and
// the layout placing real widgets with it.
#include "ui/design/flow_layout.h"
#include "ui/design/flow_arrangement.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace tavik::test {
namespace {

TEST(FlowArrangementTest, EdgeCases) {
    struct FlowCase {
        const char* name;
        std::vector<FlowItemSize> items;
        std::optional<double> width;
        FlowItemSize size;
        std::vector<FlowPlacement> places;  // inside 0 .. width (or far away)
    };
    const double kSpacing = 6;
    const std::vector<FlowCase> cases = {
        {"no children, no width", {}, std::nullopt, {0, 0}, {}},
        {"no children, a width", {}, 120, {120, 0}, {}},
        {"one row without a limit",
         {{40, 20}, {50, 24}, {60, 18}},
         std::nullopt,
         {168, 24},
         {{0, 0}, {46, 0}, {102, 0}}},
        {"two rows at 100", {{40, 20}, {50, 24}, {60, 18}}, 100, {100, 24 + 6 + 18}, {{0, 0}, {46, 0}, {0, 30}}},
        {"an exact fit stays", {{40, 20}, {54, 20}}, 100, {100, 20}, {{0, 0}, {46, 0}}},
        {"one over wraps", {{40, 20}, {55, 20}}, 100, {100, 20 + 6 + 20}, {{0, 0}, {0, 26}}},
        {"a lone oversized child overflows", {{150, 30}}, 100, {100, 30}, {{0, 0}}},
        {"an oversized child keeps its row, the next wraps",
         {{150, 30}, {20, 10}},
         100,
         {100, 30 + 6 + 10},
         {{0, 0}, {0, 36}}},
        {"mixed heights hang from the row's top",
         {{28, 10}, {28, 40}, {28, 20}, {80, 12}},
         100,
         {100, 40 + 6 + 12},
         {{0, 0}, {34, 0}, {68, 0}, {0, 46}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const FlowItemSize size = FlowArrangement::sizeThatFits(c.items, c.width, kSpacing);
        EXPECT_DOUBLE_EQ(size.width, c.size.width);
        EXPECT_DOUBLE_EQ(size.height, c.size.height);
        EXPECT_EQ(FlowArrangement::place(c.items, 0, 0, c.width.value_or(1e9), kSpacing), c.places);
    }
    // An infinite proposal is no proposal.
    const std::vector<FlowItemSize> three = {{40, 20}, {50, 24}, {60, 18}};
    EXPECT_DOUBLE_EQ(FlowArrangement::sizeThatFits(three, std::numeric_limits<double>::infinity(), 6).width, 168);
    // Placement starts at the bounds' corner.
    EXPECT_EQ(FlowArrangement::place(three, 10, 5, 110, 6), (std::vector<FlowPlacement>{{10, 5}, {56, 5}, {10, 35}}));
}

TEST(FlowLayoutTest, PlacesWidgetsAtTheirHintsAndAsksForTheHeightOfItsRows) {
    QWidget host;
    auto* flow = new FlowLayout(6, &host);
    flow->setContentsMargins(4, 4, 4, 4);
    std::vector<QWidget*> chips;
    for (auto [w, h] : std::vector<std::pair<int, int>>{{40, 20}, {50, 24}, {60, 18}}) {
        auto* chip = new QWidget;
        chip->setFixedSize(w, h);
        flow->addWidget(chip);
        chips.push_back(chip);
    }
    auto* hidden = new QWidget;
    hidden->setFixedSize(30, 30);
    flow->addWidget(hidden);
    hidden->hide();

    EXPECT_EQ(flow->sizeHint(), QSize(168 + 8, 24 + 8));
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(108), 24 + 6 + 18 + 8);
    EXPECT_EQ(flow->heightForWidth(400), 24 + 8);

    flow->setGeometry(QRect(0, 0, 108, 60));
    EXPECT_EQ(chips[0]->geometry(), QRect(4, 4, 40, 20));
    EXPECT_EQ(chips[1]->geometry(), QRect(50, 4, 50, 24));
    EXPECT_EQ(chips[2]->geometry(), QRect(4, 34, 60, 18));
    EXPECT_EQ(flow->count(), 4);
    delete flow->takeAt(3);
    delete hidden;
    EXPECT_EQ(flow->count(), 3);
}

}  // namespace
}  // namespace tavik::test
