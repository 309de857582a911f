// Message and question card faces: the blank and written layouts chosen by
// text and sends, the figures and click-through chips they show, the reply
// rows tinted as buttons (read back from the pixels), the lines kept to the
// card's height, the port labels' inks, and the clickable regions each paint
// leaves behind.
#include "ui/board/message_painter.h"

#include "card_probe.h"
#include "core/board/message_card.h"
#include "core/board/step_card_geometry.h"
#include "core/board/step_card_hits.h"
#include "support/qt/shots.h"
#include "ui/board/pen.h"
#include "ui/board/render_card.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace message_painter_test {

using nlohmann::json;

constexpr double kW = StepCardGeometry::cardWidth;

Node messageCard(const std::string& id, const json& data) {
    return stepNode(id, data, kW, StepCardGeometry::height(data));
}

bool isAccent(const QColor& c) { return c.red() == 96 && c.green() == 150 && c.blue() == 255; }

const json kReplies{{"kind", "message"},
                    {"index", 3},
                    {"message", "Which size fits you best?\nReply with one of the buttons."},
                    {"portKeys", {"reply:0", "reply:1", "choice:2", "next"}},
                    {"ports", {"Small", "Medium", "Large", "Next step"}},
                    {"stats", {8, 6, 4, 2}},
                    {"replyTaps", {1, 3}},
                    {"buttonCount", 2},
                    {"here", 2}};

TEST(MessagePainterTest, TheLayoutFollowsTheTextAndTheSends) {
    const Node blank = messageCard(
        "message-blank", {{"kind", "message"}, {"portKeys", {"reply:0", "next"}}, {"ports", {"Yes", "Next step"}}});
    const auto blankTexts = paintedText(paintMessage, blank);
    EXPECT_TRUE(findText(blankTexts, "Add a text"));
    EXPECT_FALSE(findText(blankTexts, "Sent"));
    EXPECT_FALSE(findText(blankTexts, "CTR \u2014"));
    saveCardShot(renderFace(blank), "message-blank@2x");
    EXPECT_EQ(StepCardHits::all(blank.id), (std::vector<CardHit>{{{kW - 47, 21, 31, 31}, "more"}}));

    // Only blanks, but something went out: the written layout with a quiet
    // placeholder and figures in the accent.
    const Node unwritten = messageCard("message-unwritten", {{"kind", "ask"}, {"message", "  \n "}, {"stats", {3}}});
    const auto texts = paintedText(paintMessage, unwritten);
    EXPECT_FALSE(findText(texts, "Add a text"));
    const auto placeholder = findText(texts, "Nothing written yet");
    ASSERT_TRUE(placeholder);
    EXPECT_NEAR(placeholder->color.alphaF(), 0.4, 0.01);
    EXPECT_TRUE(findText(texts, "Ask a Question"));
    const auto sent = findText(texts, "3");
    ASSERT_TRUE(sent);
    EXPECT_TRUE(isAccent(sent->color));
    EXPECT_EQ(StepCardHits::all(unwritten.id).size(), 2u);  // "more" and the bubble
}

TEST(MessagePainterTest, FiguresAndChipsShowTheSharesOfWhatWasSent) {
    const Node node = messageCard("message-figures", {{"kind", "message"},
                                                      {"message", "Hello"},
                                                      {"portKeys", {"reply:0", "next"}},
                                                      {"ports", {"Yes"}},
                                                      {"stats", {3, 1}},
                                                      {"replyTaps", {2}}});
    const auto texts = paintedText(paintMessage, node);
    const auto metrics = StepCardGeometry::messageMetrics(node.data, kW);
    const double bottom = metrics.bubble.y + metrics.bubble.h;
    const auto delivered = findText(texts, "33.3%");
    const auto label = findText(texts, "Delivered");
    ASSERT_TRUE(delivered && label);
    EXPECT_NEAR(delivered->baseline.y(), bottom + 38, 1e-6);
    EXPECT_NEAR(label->baseline.y(), bottom + 62, 1e-6);
    // Both centred on the second column.
    const double column = MessageCard::figureX(kW, 1);
    EXPECT_LT(delivered->baseline.x(), column);
    EXPECT_GT(delivered->baseline.x(), column - 40);
    EXPECT_LT(label->baseline.x(), column);
    EXPECT_TRUE(findText(texts, "CTR 67%"));
    // "ports" shorter than "portKeys": the plain port is named by its key.
    const auto next = findText(texts, "next");
    ASSERT_TRUE(next);
    EXPECT_NEAR(next->baseline.y(), metrics.portYs[1] + 4.5, 1e-6);

    // Nothing sent: the figures and chips wait in the quiet ink.
    const auto quiet = paintedText(
        paintMessage,
        messageCard("message-unsent",
                    {{"kind", "message"}, {"message", "Hello"}, {"portKeys", {"reply:0"}}, {"ports", {"Yes"}}}));
    int dashes = 0;
    for (const auto& t : quiet)
        if (t.text == "\u2014") {
            ++dashes;
            EXPECT_NEAR(t.color.alphaF(), 0.4, 0.01);
        }
    EXPECT_EQ(dashes, 3);
    EXPECT_TRUE(findText(quiet, "CTR \u2014"));
    const auto none = findText(quiet, "0");
    ASSERT_TRUE(none);
    EXPECT_NEAR(none->color.alphaF(), 0.4, 0.01);
}

TEST(MessagePainterTest, ReplyRowsShowTheirButtonsRatesAndClicks) {
    const Node node = messageCard("message-replies", kReplies);
    const QImage image = renderFace(node);
    saveCardShot(image, "message-replies@2x");
    const auto metrics = StepCardGeometry::messageMetrics(node.data, kW);
    ASSERT_EQ(metrics.replyRows.size(), 3u);
    // The first two rows are buttons, tinted blue; the third is neutral.
    for (std::size_t k = 0; k < 3; ++k) {
        const CardRect& r = metrics.replyRows[k];
        const QColor c = colourAt(image, r.x + 6, r.y + r.h / 2);
        const bool blue = c.blue() - c.red() > 12;
        EXPECT_EQ(blue, k < 2) << k << " " << c.name().toStdString();
    }

    const auto texts = paintedText(paintMessage, node);
    EXPECT_TRUE(findText(texts, "Send Message #3"));
    EXPECT_TRUE(findText(texts, "CTR 13%"));  // 1 of 8 taps, 12.5 rounded up
    EXPECT_TRUE(findText(texts, "CTR 38%"));
    EXPECT_TRUE(findText(texts, "CTR 0%"));  // no taps recorded for the third row
    EXPECT_TRUE(findText(texts, "2 here"));
    for (const char* name : {"Small", "Medium", "Large"}) EXPECT_TRUE(findText(texts, name)) << name;

    // A click on the bubble or a row opens the step.
    const CardRect& row = metrics.replyRows[1];
    EXPECT_EQ(StepCardHits::hit(node.id, metrics.bubble.x + 10, metrics.bubble.y + 10), "open");
    EXPECT_EQ(StepCardHits::hit(node.id, row.x + 20, row.y + row.h / 2), "open");

    // Painted blank afterwards, the card no longer answers there.
    Node emptied = node;
    emptied.data = {{"kind", "message"}, {"portKeys", kReplies["portKeys"]}};
    emptied.h = StepCardGeometry::height(emptied.data);
    renderFace(emptied);
    EXPECT_EQ(StepCardHits::hit(node.id, row.x + 20, row.y + row.h / 2), std::nullopt);
    EXPECT_EQ(StepCardHits::all(node.id).size(), 1u);
}

TEST(MessagePainterTest, SevenShortLinesShowSix) {
    const Node node =
        messageCard("message-seven", {{"kind", "message"}, {"message", "one\ntwo\nthree\nfour\nfive\nsix\nseven"}});
    const auto texts = paintedText(paintMessage, node);
    for (const char* line : {"one", "two", "three", "four", "five", "six"}) EXPECT_TRUE(findText(texts, line)) << line;
    EXPECT_FALSE(findText(texts, "seven"));
    saveCardShot(renderFace(node), "message-six-lines@2x");
}

TEST(MessagePainterTest, PortLabelsAreQuieterForTheContinuePortAndOnWrittenCards) {
    struct Case {
        const char* name;
        json message;
        double next, other;
    };
    for (const auto& c : std::vector<Case>{{"written", "Hi", 0.4, 0.62}, {"blank", "", 0.62, 0.94}}) {
        SCOPED_TRACE(c.name);
        const auto texts = paintedText(
            paintMessage, messageCard(std::string("message-ports-") + c.name, {{"kind", "message"},
                                                                               {"message", c.message},
                                                                               {"portKeys", {"next", "timeout"}},
                                                                               {"ports", {"Next step", "No reply"}}}));
        const auto next = findText(texts, "Next step");
        const auto other = findText(texts, "No reply");
        ASSERT_TRUE(next && other);
        EXPECT_NEAR(next->color.alphaF(), c.next, 0.01);
        EXPECT_NEAR(other->color.alphaF(), c.other, 0.01);
    }
}

}  // namespace message_painter_test
}  // namespace tavik::test
