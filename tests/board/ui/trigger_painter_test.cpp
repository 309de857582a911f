// The trigger card's face: drawn for any card marked as the trigger whatever
// its kind, its port, "Then" label and dashed add row where the board wires
// and clicks expect them (read back from the pixels), the words it says by
// kind, the keyword chip, and the one clickable row it records.
#include "ui/board/trigger_painter.h"

#include "card_probe.h"
#include "core/board/step_card_hits.h"
#include "core/board/trigger_card.h"
#include "support/qt/shots.h"
#include "ui/board/pen.h"
#include "ui/board/render_card.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <string>

namespace tavik::test {
namespace trigger_painter_test {

using nlohmann::json;

constexpr double kW = 400, kH = 280;

Node triggerCard(const std::string& id, json data) {
    data["trigger"] = true;
    return stepNode(id, std::move(data), kW, kH);
}

bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Whether any pixel of the card row at y, between x0 and x1, is lighter than
// the card's body.
bool anyInkOnRow(const QImage& image, double y, double x0, double x1) {
    for (double x = x0; x <= x1; x += 0.5)
        if (colourAt(image, x, y).lightness() > 60) return true;
    return false;
}

bool samePoint(double a, double b) { return std::abs(a - b) < 1e-6; }

TEST(TriggerPainterTest, ACardMarkedTriggerIsDrawnAsTheTriggerWhateverItsKind) {
    const Node node = triggerCard("trigger-delay", {{"kind", "delay"}, {"triggerKind", "comment"}, {"words", "price"}});
    StepCardHits::set(node.id, {{{0, 0, 10, 10}, "more"}, {{0, 20, 10, 10}, "open"}});
    const QImage image = renderFace(node);
    ASSERT_FALSE(image.isNull());
    saveCardShot(image, "trigger-comment-keyword@2x");

    // The port: a dark disc inside a bright ring, in a socket of board colour.
    const QColor card(29, 29, 33), board(242, 242, 247);
    EXPECT_TRUE(near(colourAt(image, 388, 250), card)) << colourAt(image, 388, 250).name().toStdString();
    EXPECT_GT(colourAt(image, 388 + 7.5, 250).lightness(), 200);
    EXPECT_GT(colourAt(image, 388, 250 - 7.5).lightness(), 200);
    EXPECT_TRUE(near(colourAt(image, 388 + 13, 250), board));
    EXPECT_TRUE(near(colourAt(image, 388, 250 + 14), board));

    // The dashed add row's edges at 198.5 and 242.5, nothing just outside.
    EXPECT_TRUE(anyInkOnRow(image, 198.5, 30, 300));
    EXPECT_TRUE(anyInkOnRow(image, 242.5, 30, 300));
    EXPECT_FALSE(anyInkOnRow(image, 195.5, 30, 300));
    EXPECT_FALSE(anyInkOnRow(image, 245.5, 30, 300));

    // Exactly one clickable row, replacing what was stored before.
    EXPECT_EQ(StepCardHits::all(node.id), (std::vector<CardHit>{{{24, 198, 352, 45}, "trigger:add"}}));
    EXPECT_EQ(StepCardHits::hit(node.id, 200, 220), "trigger:add");
    EXPECT_EQ(StepCardHits::hit(node.id, 5, 5), std::nullopt);
}

TEST(TriggerPainterTest, ItSaysWhatStartsTheAutomationAndWhere) {
    const auto texts = paintedText(
        paintTrigger,
        triggerCard("trigger-words", {{"triggerKind", "dm_keyword"}, {"words", "  price  "}, {"moreCount", 3}}));
    const auto then = findText(texts, "Then");
    ASSERT_TRUE(then);
    EXPECT_NEAR(then->baseline.y(), 255, 1e-6);
    EXPECT_LT(then->baseline.x(), kW - 46);
    EXPECT_NEAR(then->color.alphaF(), 0.4, 0.01);

    const auto title = findText(texts, "User sends you a DM");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->baseline, QPointF(112, 78));
    const auto subtitle = findText(texts, "DM Keywords");
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->baseline, QPointF(84, 171));
    EXPECT_TRUE(findText(texts, "Instagram"));
    EXPECT_TRUE(findText(texts, "3 more triggers \u00B7 Add another"));

    // The keyword without its spaces, in a chip that ends at w − 36.
    const auto chip = findText(texts, "\u201Cprice\u201D");
    ASSERT_TRUE(chip);
    EXPECT_NEAR(chip->baseline.y(), 159, 1e-6);
    EXPECT_LT(chip->baseline.x(), kW - 36 - 11);

    // Blank words draw no chip at all.
    const auto plain = paintedText(paintTrigger, triggerCard("trigger-blank-words", {{"words", " \t "}}));
    for (const auto& t : plain) EXPECT_EQ(t.text.find("\u201C"), std::string::npos) << t.text;
    EXPECT_TRUE(findText(plain, "Something happens"));
    EXPECT_TRUE(findText(plain, "New Trigger"));
}

TEST(TriggerPainterTest, ALongTitleIsCutToTwoLines) {
    const Node node = triggerCard("trigger-long",
                                  {{"text",
                                    "When a lead answers the spring offer story with a question about sizes, colours, "
                                    "delivery times and whether the bundle can be split between two addresses"}});
    const auto texts = paintedText(paintTrigger, node);
    std::vector<const PaintedText*> lines;
    for (const auto& t : texts)
        if (samePoint(t.baseline.x(), 112) && t.baseline.y() > 60 && t.baseline.y() < 130) lines.push_back(&t);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[1]->baseline.y(), 102, 1e-6);
    EXPECT_TRUE(lines[1]->text.ends_with("\u2026")) << lines[1]->text;
    saveCardShot(renderFace(node), "trigger-long-title@2x");
}

}  // namespace trigger_painter_test
}  // namespace tavik::test
