// The wait, condition and split bodies painted into a real card bitmap: the
// clickable regions each returns (keys, rectangles, order) and the pixels
// that show the wait's 24-hour warning and the split's shares.
#include "ui/board/step_flow_bodies.h"
#include "core/board/step_card_geometry.h"
#include "support/qt/shots.h"
#include "ui/board/card_kit.h"
#include "ui/board/pen.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;
using Body = std::vector<CardHit> (*)(Pen&, const Node&, const CardRect&);

constexpr double kScale = 2;

struct Painted {
    QImage image;
    std::vector<CardHit> hits;

    // The alpha of the card point (x, y); the bitmap starts transparent.
    int alphaAt(double x, double y) const { return qAlpha(image.pixel(int(x * kScale), int(y * kScale))); }
    QColor colorAt(double x, double y) const { return QColor::fromRgba(image.pixel(int(x * kScale), int(y * kScale))); }
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const auto& hit : hits) out.push_back(hit.key);
        return out;
    }
    const CardHit& operator[](const std::string& key) const {
        for (const auto& hit : hits)
            if (hit.key == key) return hit;
        static const CardHit none;
        ADD_FAILURE() << "no region " << key;
        return none;
    }
};

// Paints one body on a transparent step card sized as the board sizes it;
// with a shot name the bitmap is kept for a reviewer.
Painted paint(Body body, json data, const char* shot = nullptr) {
    Node node;
    node.id = "card";
    node.type = "step";
    node.w = StepCardGeometry::cardWidth;
    node.data = std::move(data);
    node.h = StepCardGeometry::height(node.data);
    const CardRect well{20, 84, node.w - 40, StepCardGeometry::wellH(node.data)};

    Painted out;
    out.image = QImage(int(node.w * kScale), int(node.h * kScale), QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    QPainter painter(&out.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kScale, kScale);
    Pen pen(painter);
    out.hits = body(pen, node, well);
    painter.end();
    if (shot) test::saveCardShot(out.image, QString(shot) + "@2x");
    return out;
}

double chipWidth(const std::string& label) {
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    Pen pen(painter);
    return pen.measure(label, cardFont(11.5, QFont::Medium)) + 26;
}

// The chips follow the stepper, left to right from x 20, 7 points apart,
// each as wide as its label plus 26, on the line below the well.
void expectChips(const Painted& p, const std::vector<std::pair<std::string, std::string>>& chips, double B) {
    ASSERT_EQ(p.hits.size(), chips.size() + 2);
    double x = 20;
    for (std::size_t i = 0; i < chips.size(); ++i) {
        SCOPED_TRACE(chips[i].second);
        const CardHit& hit = p.hits[i + 2];
        EXPECT_EQ(hit.key, chips[i].first);
        const double w = chipWidth(chips[i].second);
        EXPECT_NEAR(hit.rect.x, x, 1e-9);
        EXPECT_NEAR(hit.rect.w, w, 1e-9);
        EXPECT_EQ(hit.rect.y, B + 5);
        EXPECT_EQ(hit.rect.h, 26);
        x += w + 7;
    }
}

}  // namespace

TEST(StepFlowBodiesTest, AWaitOffersItsStepperAndChips) {
    // 90 minutes: no 30-minute chip, the current value takes its place.
    auto p = paint(paintWaitBody, {{"kind", "delay"}, {"minutes", 90}}, "wait-90");
    const double B = 84 + 68 + 14;
    EXPECT_EQ(p.hits[0], (CardHit{{278, 88, 36, 30}, "delay:up"}));
    EXPECT_EQ(p.hits[1], (CardHit{{278, 118, 36, 30}, "delay:down"}));
    expectChips(p,
                {{"delay:set:5", "5m"},
                 {"delay:set:60", "1h"},
                 {"delay:set:90", "1h30"},
                 {"delay:set:1440", "1d"},
                 {"open", "Custom"}},
                B);
    // The plain line under the chips, no warning panel.
    EXPECT_EQ(p.alphaAt(312, B + 110), 0);

    // Waiting until a clock time keeps the chips of the minutes (60 when
    // absent): the standard four.
    auto until = paint(paintWaitBody, {{"kind", "delay"}, {"until", "09:00"}}, "wait-until");
    expectChips(until,
                {{"delay:set:5", "5m"},
                 {"delay:set:30", "30m"},
                 {"delay:set:60", "1h"},
                 {"delay:set:1440", "1d"},
                 {"open", "Custom"}},
                B);
}

TEST(StepFlowBodiesTest, AWaitPastTheWindowWarnsInCoral) {
    auto p = paint(paintWaitBody, {{"kind", "delay"}, {"minutes", 2880}, {"crossesWindow", true}}, "wait-2880");
    auto plain = paint(paintWaitBody, {{"kind", "delay"}, {"minutes", 2880}});
    const double B = 84 + 68 + 14;
    expectChips(p,
                {{"delay:set:5", "5m"},
                 {"delay:set:60", "1h"},
                 {"delay:set:1440", "1d"},
                 {"delay:set:2880", "2d"},
                 {"open", "Custom"}},
                B);
    EXPECT_EQ(p.hits, plain.hits);

    // The selected chip turns coral; the same chip of the plain wait is grey.
    const CardRect chip = p["delay:set:2880"].rect;
    const QColor coral = p.colorAt(chip.x + 4, chip.y + chip.h / 2);
    const QColor grey = plain.colorAt(chip.x + 4, chip.y + chip.h / 2);
    EXPECT_GT(coral.red(), coral.blue() + 20) << coral.name(QColor::HexArgb).toStdString();
    EXPECT_LT(std::abs(grey.red() - grey.blue()), 10) << grey.name(QColor::HexArgb).toStdString();

    // The warning panel fills the width of the well under the chips.
    const QColor panel = p.colorAt(312, B + 110);
    EXPECT_GT(panel.alpha(), 0);
    EXPECT_GT(panel.red(), panel.green());
    EXPECT_EQ(plain.alphaAt(312, B + 110), 0);
}

TEST(StepFlowBodiesTest, AConditionListsItsRulesAndTheOtherwiseRow) {
    auto p = paint(
        paintConditionBody,
        {{"kind", "condition"}, {"rules", {{{"name", "Tag"}, {"value", "VIP"}}, {{"name", "Replied"}, {"value", ""}}}}},
        "condition-rules");
    const double B = 84 + 80 + 14;
    EXPECT_EQ(p.hits, (std::vector<CardHit>{{{28, 90, 284, 28}, "cond:rule:0"},
                                            {{28, 124, 284, 28}, "cond:rule:1"},
                                            {{20, B, 300, 34}, "cond:add"},
                                            {{20, B + 51, 300, 52}, "open"}}));
    // The rows are the ports' rows: each rule's port sits on its row.
    EXPECT_EQ(StepCardGeometry::stepPortY(json{{"kind", "condition"}, {"rules", json::array({1, 2})}}, 1),
              p.hits[1].rect.y + p.hits[1].rect.h / 2);

    auto empty = paint(paintConditionBody, {{"kind", "condition"}}, "condition-empty");
    const double emptyB = 84 + 46 + 14;
    EXPECT_EQ(empty.hits,
              (std::vector<CardHit>{{{20, emptyB, 300, 34}, "cond:add"}, {{20, emptyB + 51, 300, 52}, "open"}}));
}

TEST(StepFlowBodiesTest, ASplitDrawsItsSharesAndArmRows) {
    auto p = paint(paintSplitBody, {{"kind", "split"}, {"arms", {80, 20}}}, "split-80-20");
    const double B = 84 + 104 + 14;
    EXPECT_EQ(p.hits, (std::vector<CardHit>{{{28, 122, 284, 30}, "split:arm:0"},
                                            {{28, 152, 284, 30}, "split:arm:1"},
                                            {{20, B, 300, 34}, "split:add"}}));
    // The bar is 276 wide from x 32: arm A spans 220.8 (drawn 3 short), arm
    // B the rest; A is nearly opaque ink, B faint white.
    EXPECT_GT(p.alphaAt(240, 100), 200);
    EXPECT_EQ(p.alphaAt(251.5, 100), 0);
    const QColor b = p.colorAt(280, 100);
    EXPECT_GT(b.alpha(), 30);
    EXPECT_LT(b.alpha(), 70);
    EXPECT_EQ(p.alphaAt(307, 100), 0);

    auto seven = paint(paintSplitBody, {{"kind", "split"}, {"arms", {10, 10, 10, 10, 20, 20, 20}}}, "split-seven");
    ASSERT_EQ(seven.hits.size(), 8u);
    EXPECT_EQ(seven.hits[6], (CardHit{{28, 122 + 30 * 6, 284, 30}, "split:arm:6"}));
    EXPECT_EQ(seven.hits[7].key, "split:add");
    EXPECT_EQ(seven.hits[7].rect.y,
              84 + StepCardGeometry::wellH(json{{"kind", "split"}, {"arms", json::array({1, 2, 3, 4, 5, 6, 7})}}) + 14);

    // No list at all is an even two-way split; an empty one has no arms.
    auto even = paint(paintSplitBody, {{"kind", "split"}});
    EXPECT_EQ(even.keys(), (std::vector<std::string>{"split:arm:0", "split:arm:1", "split:add"}));
    EXPECT_GT(even.alphaAt(150, 100), 200);
    EXPECT_GT(even.alphaAt(200, 100), 0);
    EXPECT_LT(even.alphaAt(200, 100), 100);
    auto none = paint(paintSplitBody, {{"kind", "split"}, {"arms", json::array()}});
    EXPECT_EQ(none.keys(), (std::vector<std::string>{"split:add"}));
    EXPECT_EQ(none.alphaAt(100, 100), 0);
}

TEST(StepFlowBodiesTest, BodiesOfBadDataFallBackToTheirDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<std::string> standardChips = {"delay:up",     "delay:down",     "delay:set:5", "delay:set:30",
                                                    "delay:set:60", "delay:set:1440", "open"};
    // Minutes that are not a whole count from 0 read as 60.
    for (const json& minutes :
         {json("90"), json(-5), json(nan), json(90.5), json(std::numeric_limits<long long>::max())}) {
        SCOPED_TRACE(minutes.dump());
        auto p = paint(paintWaitBody, {{"kind", "delay"}, {"minutes", minutes}, {"until", 9}, {"crossesWindow", 1}});
        EXPECT_EQ(p.keys(), standardChips);
        EXPECT_EQ(p.alphaAt(312, 84 + 68 + 14 + 110), 0);  // no warning panel
    }

    // Rules that are not dictionaries are rows with no text.
    auto rules = paint(paintConditionBody, {{"kind", "condition"}, {"rules", {"Tag", 5, {{"name", 3}}}}});
    EXPECT_EQ(rules.keys(),
              (std::vector<std::string>{"cond:rule:0", "cond:rule:1", "cond:rule:2", "cond:add", "open"}));
    auto notAList = paint(paintConditionBody, {{"kind", "condition"}, {"rules", {{"name", "Tag"}}}});
    EXPECT_EQ(notAList.keys(), (std::vector<std::string>{"cond:add", "open"}));

    // Weights that are not whole counts weigh 0 and are drawn 2 points wide;
    // huge ones divide without overflowing.
    auto arms = paint(paintSplitBody, {{"kind", "split"}, {"arms", {"x", -5, 1.5, nan}}});
    EXPECT_EQ(arms.hits.size(), 5u);
    EXPECT_GT(arms.alphaAt(33, 100), 0);
    EXPECT_EQ(arms.alphaAt(40, 100), 0);
    const auto huge = std::numeric_limits<long long>::max();
    auto halves = paint(paintSplitBody, {{"kind", "split"}, {"arms", {huge, huge}}});
    EXPECT_GT(halves.alphaAt(150, 100), 200);
    EXPECT_GT(halves.alphaAt(200, 100), 0);
    EXPECT_LT(halves.alphaAt(200, 100), 100);
    auto notArms = paint(paintSplitBody, {{"kind", "split"}, {"arms", "80/20"}});
    EXPECT_EQ(notArms.keys(), (std::vector<std::string>{"split:arm:0", "split:arm:1", "split:add"}));
}

}  // namespace tavik
