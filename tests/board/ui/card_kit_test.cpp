// The card drawing kit on real bitmaps: the face with its transparent
// margin, text placement, corners, gradients, symbols, images and the card
// body's shadows.
#include "ui/board/card_kit.h"
#include "support/qt/shots.h"
#include "ui/board/pen.h"
#include "ui/board/render_card.h"
#include "ui/design/symbols.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cmath>
#include <limits>

namespace tavik::test {
namespace {

// A clear bitmap at 72 dots per inch, as renderCard makes, at `scale`
// pixels per point.
QImage canvas(int w, int h, double scale = 1) {
    QImage image(int(w * scale), int(h * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    return image;
}

template <typename Draw>
QImage paint(int w, int h, Draw draw, double scale = 1) {
    QImage image = canvas(w, h, scale);
    QPainter painter(&image);
    painter.scale(scale, scale);
    Pen pen(painter);
    draw(pen);
    return image;
}

int alphaAt(const QImage& image, double x, double y) { return qAlpha(image.pixel(int(x), int(y))); }

bool clearIn(const QImage& image, const QRect& r) {
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return false;
    return true;
}

// The columns that hold any ink.
std::pair<int, int> inkColumns(const QImage& image) {
    int first = image.width(), last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0) first = std::min(first, x), last = std::max(last, x);
    return {first, last};
}

TEST(CardKitTest, RenderCardGivesAClearFaceWithItsMarginOrNone) {
    Node anchor{.id = "a", .type = "anchor", .w = 100, .h = 60};
    const auto face = renderCard(anchor, nullptr, 2, false, true);
    ASSERT_TRUE(face);
    EXPECT_EQ(face->size(), QSize(336, 256));
    EXPECT_TRUE(clearIn(*face, face->rect()));

    Node unknown{.id = "u", .type = "mystery", .w = 5000, .h = 300};
    const auto capped = renderCard(unknown, nullptr, 4, true, false);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->width(), 4096);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto [w, h, scale] : {std::tuple{0.0, 60.0, 2.0},
                               {100.0, -5.0, 2.0},
                               {nan, 60.0, 2.0},
                               {100.0, nan, 2.0},
                               {inf, 60.0, 2.0},
                               {100.0, 60.0, 0.0},
                               {100.0, 60.0, nan}})
        EXPECT_FALSE(renderCard(Node{.type = "step", .w = w, .h = h}, nullptr, scale, false, false))
            << w << " x " << h << " @ " << scale;
}

TEST(CardKitTest, TheCardBodyCastsItsShadowIntoTheMarginOnly) {
    // The card at (34, 34) of a bitmap with a 34-point margin, as renderCard
    // places it.
    auto plate = [](bool lifted) {
        return paint(
            168, 148,
            [&](Pen& pen) {
                pen.lifted = lifted;
                pen.painter().translate(kCardMargin, kCardMargin);
                cardBase(pen, 100, 80, 24, QColor(Qt::white));
            },
            2);
    };
    const QImage calm = plate(false);
    const QImage lifted = plate(true);
    saveCardShot(calm, QStringLiteral("card-base@2x"));
    saveCardShot(lifted, QStringLiteral("card-base-lifted@2x"));
    // The body is opaque; the far margin stays clear; the shadow reaches a
    // little past the edge, deeper when lifted.
    EXPECT_EQ(alphaAt(calm, 2 * 84, 2 * 74), 255);
    for (const QRect& far :
         {QRect(0, 0, 336, 20), QRect(0, 0, 20, 296), QRect(316, 0, 20, 296), QRect(0, 276, 336, 20)}) {
        EXPECT_TRUE(clearIn(calm, far));
        EXPECT_TRUE(clearIn(lifted, far));
    }
    const int below = 2 * 84, edge = 2 * 114 + 2;
    EXPECT_GT(alphaAt(calm, below, edge), 0);
    EXPECT_GT(alphaAt(lifted, below, edge), alphaAt(calm, below, edge));
}

TEST(CardKitTest, TextIsPlacedByItsAlignmentAndLineBox) {
    // The font size at which the text is 40 points wide (widths scale with
    // the size, fractional sizes included).
    const std::string text = "HHHH";
    QImage probe = canvas(10, 10);
    QPainter probePainter(&probe);
    Pen probePen(probePainter);
    const QFont font = cardFont(12 * 40 / probePen.measure(text, cardFont(12)));
    const double w = probePen.measure(text, font);
    ASSERT_NEAR(w, 40, 0.05);
    probePainter.end();

    double centred = 0;
    const QImage atLeft = paint(200, 60, [&](Pen& pen) { pen.text(text, 100 - w / 2, 40, font, Qt::black); });
    const QImage atCentre =
        paint(200, 60, [&](Pen& pen) { centred = pen.text(text, 100, 40, font, Qt::black, PenAlign::center); });
    const QImage atRight =
        paint(200, 60, [&](Pen& pen) { pen.text(text, 100 + w / 2, 40, font, Qt::black, PenAlign::right); });
    EXPECT_DOUBLE_EQ(centred, w);
    EXPECT_EQ(atCentre, atLeft);
    EXPECT_EQ(atRight, atLeft);
    const auto [first, last] = inkColumns(atCentre);
    EXPECT_NEAR(first, 80, 3);
    EXPECT_NEAR(last, 120, 3);
    // At twice the pixels the ink spans twice as far: what the rules
    // measured is what is drawn, fractional sizes included.
    const auto [first2, last2] = inkColumns(paint(
        200, 60, [&](Pen& pen) { pen.text(text, 100, 40, font, Qt::black, PenAlign::center); }, 2));
    EXPECT_NEAR(first2, 2 * first, 3);
    EXPECT_NEAR(last2, 2 * last, 3);

    // Centred on y 30 is the same as the baseline half a line box lower,
    // less the descent.
    QFont big = font;
    big.setPointSizeF(font.pointSizeF() * 16);
    const QFontMetricsF fm(big, &probe);
    const double baselineY = 30 - fm.height() / 32 + fm.ascent() / 16;
    const QImage middle =
        paint(200, 60, [&](Pen& pen) { pen.text(text, 80, 30, font, Qt::black, PenAlign::left, true); });
    const QImage baseline = paint(200, 60, [&](Pen& pen) { pen.text(text, 80, baselineY, font, Qt::black); });
    EXPECT_EQ(middle, baseline);

    // Tracking widens the text by its spacing after every character, and
    // the ink by the three gaps between the four.
    double tracked = 0;
    const auto [plainFirst, plainLast] =
        inkColumns(paint(200, 60, [&](Pen& pen) { pen.text(text, 10, 40, font, Qt::black); }));
    const auto [trackedFirst, trackedLast] = inkColumns(
        paint(200, 60, [&](Pen& pen) { tracked = pen.text(text, 10, 40, font, Qt::black, PenAlign::left, false, 2); }));
    EXPECT_NEAR(tracked, w + 8, 0.01);
    EXPECT_EQ(trackedFirst, plainFirst);
    EXPECT_NEAR(trackedLast - plainLast, 6, 1);
}

TEST(CardKitTest, TextRulesMeasureWithTheFont) {
    QImage image = canvas(10, 10);
    QPainter painter(&image);
    Pen pen(painter);
    const QFont font = cardFont(13, QFont::DemiBold);
    const std::string word(400, 'm');
    const double width = 120;
    const std::string cut = pen.ellipsize(word, font, width);
    EXPECT_LE(pen.measure(cut, font), width);
    EXPECT_GT(pen.measure(cut.substr(0, cut.size() - 3) + "m\u2026", font), width);
    EXPECT_EQ(fitOneLine(pen, word, font, width), cut);
    EXPECT_EQ(fitOneLine(pen, "mmm", font, 1), "\u2026");
    const auto lines = pen.wrap("one two three four five six seven", font, 80, 2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[1].ends_with("\u2026"));
    for (const auto& line : lines) EXPECT_LE(pen.measure(line, font), 80);
}

TEST(CardKitTest, GradientTextFallsBackToPlainText) {
    const QFont font = cardFont(20, QFont::Bold);
    const QImage plain = paint(200, 40, [&](Pen& pen) { pen.text("Ab", 10, 30, font, Qt::black); });
    const QImage noStops = paint(200, 40, [&](Pen& pen) { pen.gradientText("Ab", 10, 30, font, {}); });
    EXPECT_EQ(noStops, plain);
    // A top-to-bottom gradient: red over the glyph tops, blue at the feet.
    const QImage graded = paint(200, 40, [&](Pen& pen) {
        pen.gradientText("II", 100, 20, font, {{0, Qt::red}, {1, Qt::blue}}, PenAlign::center, true);
    });
    const auto [first, last] = inkColumns(graded);
    ASSERT_LT(first, last);
    int top = -1, bottom = -1;
    const int column = first + 2;
    for (int y = 0; y < graded.height(); ++y)
        if (qAlpha(graded.pixel(column, y)) == 255) (top < 0 ? top : bottom) = y;
    ASSERT_GT(bottom, top);
    EXPECT_GT(qRed(graded.pixel(column, top)), qBlue(graded.pixel(column, top)));
    EXPECT_GT(qBlue(graded.pixel(column, bottom)), qRed(graded.pixel(column, bottom)));
    // Graded glyphs are as large as plain ones in the card's 72 dpi bitmap.
    const QImage plainWide = paint(200, 40, [&](Pen& pen) { pen.text("Keep", 10, 30, font, Qt::black); });
    const QImage gradedWide = paint(200, 40, [&](Pen& pen) {
        pen.gradientText("Keep", 10, 30, font, {{0, Qt::black}, {1, Qt::black}});
    });
    const auto [plainLeft, plainRight] = inkColumns(plainWide);
    const auto [gradedLeft, gradedRight] = inkColumns(gradedWide);
    EXPECT_NEAR(gradedLeft, plainLeft, 1);
    EXPECT_NEAR(gradedRight, plainRight, 1);
    EXPECT_FALSE(Pen::makeGradient({}));
    EXPECT_FALSE(Pen::makeGradient({{std::nan(""), Qt::red}}));
    EXPECT_TRUE(clearIn(paint(20, 20, [](Pen& pen) { pen.vGradient(0, 0, 20, 20, {}); }), QRect(0, 0, 20, 20)));
}

TEST(CardKitTest, CornersAreContinuousOnlyBetweenTheCircularCases) {
    const QRectF rect(10, 10, 200, 80);
    auto circular = [&](double r) {
        QPainterPath path;
        path.addRoundedRect(rect, r, r);
        return path;
    };
    EXPECT_EQ(Pen::corner(rect, 500), circular(40));  // a capsule
    EXPECT_EQ(Pen::corner(rect, 0.5), circular(0.5));
    EXPECT_EQ(Pen::corner(rect, -3), circular(0));

    for (double r : {1.0, 14.0, 30.0, 39.9}) {
        const QPainterPath smooth = Pen::corner(rect, r);
        EXPECT_NE(smooth, circular(r)) << r;
        const QRectF bounds = smooth.boundingRect();
        EXPECT_NEAR(bounds.left(), rect.left(), 1e-6);
        EXPECT_NEAR(bounds.top(), rect.top(), 1e-6);
        EXPECT_NEAR(bounds.right(), rect.right(), 1e-6);
        EXPECT_NEAR(bounds.bottom(), rect.bottom(), 1e-6);
        // The edges' middles are inside, the corner points outside.
        for (QPointF in : {QPointF(110, 10.2), QPointF(209.8, 50), QPointF(110, 89.8), QPointF(10.2, 50)})
            EXPECT_TRUE(smooth.contains(in)) << r << " " << in.x() << "," << in.y();
        for (QPointF out : {QPointF(10.1, 10.1), QPointF(209.9, 89.9)}) EXPECT_FALSE(smooth.contains(out)) << r;
    }
}

TEST(CardKitTest, SymbolsAndImagesLandInTheirRectangles) {
    const QString name = Symbols::names().value(0);
    ASSERT_FALSE(name.isEmpty());
    const QImage symbol = paint(
        60, 60, [&](Pen& pen) { pen.glyph(name.toStdString(), 30, 30, 20, Qt::red); }, 2);
    EXPECT_FALSE(clearIn(symbol, QRect(40, 40, 40, 40)));
    EXPECT_TRUE(clearIn(symbol, QRect(0, 0, 120, 38)));
    EXPECT_TRUE(clearIn(paint(60, 60, [](Pen& pen) { pen.glyph("no.such.symbol", 30, 30, 20, Qt::red); }),
                        QRect(0, 0, 60, 60)));

    QImage wide(200, 100, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::green);
    const QImage contain = paint(100, 100, [&](Pen& pen) { pen.drawContain(wide, 0, 0, 100, 100); });
    EXPECT_TRUE(clearIn(contain, QRect(0, 0, 100, 24)));
    EXPECT_EQ(alphaAt(contain, 50, 50), 255);
    EXPECT_TRUE(clearIn(contain, QRect(0, 76, 100, 24)));
    const QImage cover = paint(100, 100, [&](Pen& pen) { pen.drawCover(wide, 25, 25, 50, 50); });
    // Cover fills the rectangle's height and overflows it sideways.
    EXPECT_EQ(alphaAt(cover, 10, 50), 255);
    EXPECT_TRUE(clearIn(cover, QRect(0, 0, 100, 24)));
    EXPECT_TRUE(clearIn(paint(10, 10, [](Pen& pen) { pen.drawCover(QImage(), 0, 0, 10, 10); }), QRect(0, 0, 10, 10)));
}

TEST(CardKitTest, PaletteAndGrain) {
    EXPECT_EQ(stepAccent("message"), QColor(96, 150, 255));
    EXPECT_EQ(stepAccent("handoff"), QColor(240, 168, 78));
    EXPECT_EQ(stepAccent("untag"), QColor(240, 100, 92));
    EXPECT_EQ(stepAccent("goto"), QColor(168, 122, 255));
    EXPECT_FALSE(stepAccent("delay"));
    EXPECT_FALSE(stepAccent(""));
    const StepInk ink = stepInk("delay");
    EXPECT_FALSE(ink.accent);
    EXPECT_EQ(ink.ink.rgb(), QColor(23, 24, 27).rgb());
    EXPECT_NEAR(ink.dim.alphaF(), 0.52, 0.001);
    EXPECT_EQ(ink.plate, QColor(Qt::white));
    EXPECT_EQ(stepInk("webhook").accent, QColor(96, 150, 255));

    const QImage& tile = glassNoiseTile();
    ASSERT_EQ(tile.size(), QSize(96, 96));
    int strongest = 0, marked = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const QRgb px = tile.pixel(x, y);
            strongest = std::max(strongest, qAlpha(px));
            marked += qAlpha(px) > 0;
            EXPECT_LE(qRed(px), qAlpha(px));
        }
    EXPECT_LE(strongest, 6);
    EXPECT_GT(marked, 96 * 96 / 2);
}

}  // namespace
}  // namespace tavik::test
