// The drop menu card and the here pill: the empty menu, the list clipped to
// its visible rows, the scroll bar only when the list scrolls (read back from
// the pixels), the default row symbol, the search line, and the pill's count.
#include "ui/board/drop_menu_painter.h"

#include "card_probe.h"
#include "core/board/drop_menu_card.h"
#include "support/qt/shots.h"
#include "ui/board/pen.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace drop_menu_painter_test {

constexpr double kW = DropMenuCard::width;
constexpr double kScale = 2;

std::vector<DropOffer> offers(int n) {
    std::vector<DropOffer> out;
    for (int i = 0; i < n; ++i) {
        const std::string key = std::to_string(i);
        out.push_back({"make:" + key, "Row " + key, i % 2 ? "" : "second line of " + key, DropOffer::Make{"note", {}},
                       std::nullopt, i % 3 ? std::optional<std::string>("note.text") : std::nullopt});
    }
    return out;
}

QImage menu(const std::vector<DropOffer>& rows, double scrollY = 0, int cursor = 0, const std::string& query = {}) {
    const int n = static_cast<int>(rows.size());
    auto image =
        renderDropMenu(kW, DropMenuCard::height(n), kScale, "From Welcome message", rows, cursor, query, scrollY);
    EXPECT_TRUE(image.has_value());
    return image.value_or(QImage());
}

std::vector<PaintedText> menuText(const std::vector<DropOffer>& rows, double scrollY, const std::string& query = {}) {
    const double h = DropMenuCard::height(static_cast<int>(rows.size()));
    TextRecorder device(static_cast<int>(kW), static_cast<int>(h));
    {
        QPainter painter(&device);
        paintDropMenuCard(painter, kW, h, "From Welcome message", rows, 0, query, scrollY);
    }
    return device.texts();
}

bool has(const std::vector<PaintedText>& texts, const std::string& text) {
    for (const auto& t : texts)
        if (t.text == text) return true;
    return false;
}

// The scroll bar's column, 1.5 points in from the thumb's left edge.
int lightnessOnBar(const QImage& image, double y) {
    return image.pixelColor(static_cast<int>(std::floor((kW - 5.5) * kScale)), static_cast<int>(std::floor(y * kScale)))
        .lightness();
}

TEST(DropMenuPainterTest, AnEmptyMenuSaysSoAndHasNoScrollBar) {
    const QImage image = menu({});
    ASSERT_EQ(image.size(), QSize(740, 370));  // one row's room plus the header
    saveCardShot(image, "drop-menu-empty@2x");
    EXPECT_LT(lightnessOnBar(image, 150), 40);
    const auto texts = menuText({}, 0);
    EXPECT_TRUE(has(texts, "Nothing matches"));
    EXPECT_TRUE(has(texts, "Search actions\u2026"));
}

TEST(DropMenuPainterTest, TheScrollBarAppearsOnlyWhenTheRowsOutgrowTheList) {
    const QImage seven = menu(offers(7));
    ASSERT_EQ(seven.height(), 599 * 2);
    EXPECT_LT(lightnessOnBar(seven, 300), 40);
    saveCardShot(seven, "drop-menu-seven@2x");

    const QImage eight = menu(offers(8));
    saveCardShot(eight, "drop-menu-eight@2x");
    const auto thumb = DropMenuCard::scrollThumb(8, 0);
    ASSERT_TRUE(thumb);
    EXPECT_GT(lightnessOnBar(eight, thumb->top + 20), 40);
    EXPECT_GT(lightnessOnBar(eight, thumb->top + thumb->height - 2), 40);
    EXPECT_LT(lightnessOnBar(eight, thumb->top + thumb->height + 8), 40);

    // Scrolled to the end, the thumb sits at the bottom of its track.
    const QImage end = menu(offers(8), DropMenuCard::maxScroll(8), 7);
    EXPECT_LT(lightnessOnBar(end, 130), 40);
    EXPECT_GT(lightnessOnBar(end, 116 + 479 - 8 - 4), 40);
}

TEST(DropMenuPainterTest, OnlyRowsInTheListAreDrawn) {
    const auto top = menuText(offers(10), 0);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(has(top, "Row " + std::to_string(i)), i < 7) << i;
    const auto scrolled = menuText(offers(10), 69);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(has(scrolled, "Row " + std::to_string(i)), i >= 1 && i < 8) << i;
    EXPECT_FALSE(has(top, "Nothing matches"));
}

TEST(DropMenuPainterTest, ARowWithoutGlyphShowsACircle) {
    auto row = offers(1);
    row[0].glyph = std::nullopt;
    const QImage plain = menu(row, 0, -1);
    row[0].glyph = "circle";
    EXPECT_EQ(menu(row, 0, -1), plain);
    row[0].glyph = "star";
    EXPECT_NE(menu(row, 0, -1), plain);
}

TEST(DropMenuPainterTest, TheSearchLineShowsTheQueryCutToItsField) {
    const auto texts = menuText(offers(2), 0, std::string(200, 'q'));
    bool cut = false;
    for (const auto& t : texts)
        if (t.text.starts_with("qqq")) {
            cut = t.text.ends_with("\u2026") && t.text.size() < 200;
            EXPECT_NEAR(t.color.alphaF(), 0.94, 0.01);
        }
    EXPECT_TRUE(cut);
    EXPECT_FALSE(has(texts, "Search actions\u2026"));
}

TEST(DropMenuPainterTest, NoBitmapForAnEmptySize) {
    EXPECT_FALSE(renderDropMenu(0, 185, 2, "", {}, 0, "", 0));
    EXPECT_FALSE(renderDropMenu(370, 185, 0, "", {}, 0, "", 0));
    EXPECT_FALSE(renderDropMenu(370, -1, 2, "", {}, 0, "", 0));
    EXPECT_FALSE(renderDropMenu(std::nan(""), 185, 2, "", {}, 0, "", 0));
}

TEST(HerePillTest, ShowsACountOfOneOrMore) {
    struct Case {
        nlohmann::json here;
        std::optional<std::string> label;
    };
    for (const auto& c : std::vector<Case>{{0, std::nullopt},
                                           {-4, std::nullopt},
                                           {"2", std::nullopt},
                                           {1.5, std::nullopt},
                                           {nullptr, std::nullopt},
                                           {1, "1 here"},
                                           {12, "12 here"}}) {
        SCOPED_TRACE(c.here.dump());
        TextRecorder device(340, 200);
        {
            QPainter painter(&device);
            Pen pen(painter);
            paintHerePill(pen, {{"here", c.here}}, 288, 36);
        }
        if (!c.label) {
            EXPECT_TRUE(device.texts().empty());
            continue;
        }
        ASSERT_EQ(device.texts().size(), 1u);
        const PaintedText& t = device.texts()[0];
        EXPECT_EQ(t.text, *c.label);
        EXPECT_NEAR(t.baseline.y(), 40, 1e-6);
        EXPECT_EQ(t.color, QColor(96, 150, 255));
    }
}

}  // namespace drop_menu_painter_test
}  // namespace tavik::test
