// Step card layout: the heights, port positions and message metrics the
// painters, the board wiring and the canvas must agree on, the wait chips'
// labels, and data of the wrong shape falling back to the defaults.
#include "core/board/step_card_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace tavik {
using nlohmann::json;

namespace {

Node stepNode(json data, double w = StepCardGeometry::cardWidth) {
    Node node;
    node.id = "s";
    node.type = "step";
    node.w = w;
    node.data = std::move(data);
    node.h = StepCardGeometry::height(node.data);
    return node;
}

struct Port {
    double y;
    double inset;
};

struct LayoutCase {
    const char* name;
    json data;
    double wellH;
    double bodyH;
    double height;
    std::vector<Port> ports;  // checked from index 0
};

}  // namespace

TEST(StepCardGeometryTest, NonMessageCardsLayOutByKind) {
    const json noHours = nullptr;
    std::vector<LayoutCase> cases = {
        {"no kind, no ports", json::object(), 68, 94, 178, {}},
        {"two port labels", {{"ports", {"Next step", "Else"}}}, 68, 94, 237, {{192, 0}, {218, 0}}},
        {"condition without rules",
         {{"kind", "condition"}, {"ports", {"Otherwise", "x", "y"}}},
         46,
         175,
         259,
         {{221, 0}, {221, 0}}},
        {"condition with two rules",
         {{"kind", "condition"}, {"rules", json::array({json::object(), json::object()})}},
         80,
         209,
         293,
         {{104, 36}, {138, 36}, {255, 0}, {255, 0}}},
        {"split with three arms",
         {{"kind", "split"}, {"arms", {30, 30, 40}}, {"ports", {"A", "B", "C"}}},
         134,
         254,
         338,
         {{137, 36}, {167, 36}, {197, 36}}},
        {"delay", {{"kind", "delay"}}, 68, 160, 244, {}},
        {"delay crossing the window", {{"kind", "delay"}, {"crossesWindow", true}}, 68, 224, 308, {}},
        {"resource", {{"kind", "resource"}, {"ports", {"Next step"}}}, 80, 162, 279, {{260, 0}}},
        {"voice", {{"kind", "voice"}}, 72, 154, 238, {}},
        {"untag", {{"kind", "untag"}}, 70, 130, 214, {}},
        {"handoff asked 48h, no hours", {{"kind", "handoff"}, {"hoursAsked", 48}}, 68, 210, 294, {}},
        {"handoff capped to 24 of 48", {{"kind", "handoff"}, {"hoursAsked", 48}, {"hours", 24}}, 68, 210, 294, {}},
        {"handoff given its 48", {{"kind", "handoff"}, {"hoursAsked", 48}, {"hours", 48}}, 68, 158, 242, {}},
        {"handoff asked 24h, no hours", {{"kind", "handoff"}, {"hoursAsked", 24}}, 68, 158, 242, {}},
        {"notify", {{"kind", "notify"}, {"ports", {"Next step"}}}, 68, 184, 301, {{282, 0}}},
        {"webhook", {{"kind", "webhook"}}, 68, 156, 240, {}},
        {"goto", {{"kind", "goto"}}, 68, 170, 254, {}},
        {"a kind the layout does not know", {{"kind", "gallery"}}, 68, 94, 178, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node node = stepNode(c.data);
        EXPECT_DOUBLE_EQ(StepCardGeometry::wellH(c.data), c.wellH);
        EXPECT_DOUBLE_EQ(StepCardGeometry::stepBodyH(c.data), c.bodyH);
        EXPECT_DOUBLE_EQ(node.h, c.height);
        for (std::size_t i = 0; i < c.ports.size(); ++i) {
            SCOPED_TRACE("port " + std::to_string(i));
            EXPECT_DOUBLE_EQ(StepCardGeometry::portY(node, static_cast<int>(i)), c.ports[i].y);
            EXPECT_DOUBLE_EQ(StepCardGeometry::portInset(node, static_cast<int>(i)), c.ports[i].inset);
        }
    }
}

TEST(StepCardGeometryTest, MessageCardsFollowTheirTextRepliesAndPorts) {
    // A five-character message, a reply row and an ordinary port.
    Node node = stepNode({{"kind", "message"}, {"message", "hello"}, {"portKeys", {"reply:yes", "next"}}});
    auto m = StepCardGeometry::messageMetrics(node.data, 340);
    EXPECT_DOUBLE_EQ(m.textTop, 108);
    EXPECT_EQ(m.replyRows, (std::vector<CardRect>{{28, 139, 284, 44}}));
    EXPECT_EQ(m.bubble, (CardRect{16, 92, 308, 107}));
    EXPECT_EQ(m.portYs, (std::vector<double>{161, 284}));
    EXPECT_DOUBLE_EQ(m.height, 307);
    EXPECT_DOUBLE_EQ(node.h, 307);
    EXPECT_DOUBLE_EQ(StepCardGeometry::portInset(node, 0), 50);
    EXPECT_DOUBLE_EQ(StepCardGeometry::portInset(node, 1), 0);
    EXPECT_DOUBLE_EQ(StepCardGeometry::portInset(node, 7), 0);
    // Past the keys, on either side, a port sits 15 above the bottom.
    for (int index : {2, 9, -1}) EXPECT_DOUBLE_EQ(StepCardGeometry::portY(node, index), node.h - 15);

    // Only the widths follow the card's width.
    auto narrow = StepCardGeometry::messageMetrics(node.data, 240);
    EXPECT_EQ(narrow.bubble, (CardRect{16, 92, 208, 107}));
    EXPECT_EQ(narrow.portYs, m.portYs);

    // All reply keys: the card ends 86 below the bubble; one ordinary port
    // more makes it 108.
    auto replies = StepCardGeometry::messageMetrics(
        {{"kind", "ask"}, {"message", "Pick one"}, {"portKeys", {"choice:a", "reply:b"}}}, 340);
    EXPECT_DOUBLE_EQ(replies.height - (replies.bubble.y + replies.bubble.h), 86);
    EXPECT_EQ(replies.portYs, (std::vector<double>{161, 215}));
    auto mixed = StepCardGeometry::messageMetrics(
        {{"kind", "ask"}, {"message", "Pick one"}, {"portKeys", {"choice:a", "reply:b", "timeout"}}}, 340);
    EXPECT_DOUBLE_EQ(mixed.height - (mixed.bubble.y + mixed.bubble.h), 108);
}

TEST(StepCardGeometryTest, AnEmptyUnsentMessageShowsTheBlankLayout) {
    for (const json& stats : {json(nullptr), json::array(), json{0, 3}}) {
        json data = {{"kind", "message"}, {"message", " \n\t "}};
        if (!stats.is_null()) data["stats"] = stats;
        SCOPED_TRACE(stats.dump());
        EXPECT_TRUE(StepCardGeometry::isBlank(data));
        auto m = StepCardGeometry::messageMetrics(data, 340);
        EXPECT_EQ(m.bubble, (CardRect{16, 88, 308, 74}));
        EXPECT_DOUBLE_EQ(m.height, 178);
        EXPECT_TRUE(m.portYs.empty());
    }
    // Reply keys get ordinary 30-point rows in the blank layout.
    auto ported = StepCardGeometry::messageMetrics({{"kind", "message"}, {"portKeys", {"reply:a", "next"}}}, 340);
    EXPECT_TRUE(ported.replyRows.empty());
    EXPECT_EQ(ported.portYs, (std::vector<double>{183, 213}));
    EXPECT_DOUBLE_EQ(ported.height, 236);

    // Something sent already: the text layout, with one line.
    json sent = {{"kind", "message"}, {"message", ""}, {"stats", {5, 0}}};
    EXPECT_FALSE(StepCardGeometry::isBlank(sent));
    auto m = StepCardGeometry::messageMetrics(sent, 340);
    EXPECT_DOUBLE_EQ(m.textTop, 108);
    EXPECT_DOUBLE_EQ(m.bubble.y + m.bubble.h, 108 + 19 + 12 + 16);
}

TEST(StepCardGeometryTest, MessageLinesCountCharactersPerParagraphUpToSix) {
    const std::string eAcute = "e\xCC\x81";  // one character, three bytes
    std::string accented;
    for (int i = 0; i < 34; ++i) accented += eAcute;
    struct Case {
        std::string text;
        int lines;
    } cases[] = {
        {"   ", 1},
        {"", 1},
        {std::string(34, 'x'), 1},
        {std::string(35, 'x'), 2},
        {"a\n\nb", 3},
        {"\n\n  a\n\n", 1},  // the ends are trimmed first
        {std::string(300, 'x'), 6},
        {accented, 1},
        {std::string(20000, 'x'), 6},
        {std::string(100000, '\n') + "a" + std::string(100000, ' '), 1},
        {"a" + std::string(100000, '\n') + "b", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(StepCardGeometry::messageLines(c.text), c.lines);
    }
}

TEST(StepCardGeometryTest, WaitChipsAreLabelledAndOffered) {
    struct Case {
        int minutes;
        const char* label;
    } labels[] = {
        {5, "5m"},    {0, "0m"},      {59, "59m"},    {60, "1h"},   {90, "1h30"}, {1439, "23h59"},
        {1440, "1d"}, {1620, "1d3h"}, {1450, "1d0h"}, {2880, "2d"}, {-5, "-5m"},  {-1440, "-1440m"},
    };
    for (const auto& c : labels) EXPECT_EQ(chipLabel(c.minutes), c.label) << c.minutes;
    EXPECT_EQ(chipLabel(std::numeric_limits<int>::max()), "1491308d2h");
    EXPECT_EQ(chipLabel(std::numeric_limits<int>::min()), "-2147483648m");

    EXPECT_EQ(waitPresets(60), (std::vector<int>{5, 30, 60, 1440}));
    EXPECT_EQ(waitPresets(90), (std::vector<int>{5, 60, 90, 1440}));
    EXPECT_EQ(waitPresets(1500), (std::vector<int>{5, 60, 1440, 1500}));
    EXPECT_EQ(waitPresets(1), (std::vector<int>{1, 5, 60, 1440}));
}

TEST(StepCardGeometryTest, DataOfTheWrongShapeTakesTheDefaults) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto huge = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* name;
        json data;
        double height;
    } cases[] = {
        {"kind not text", {{"kind", 5}}, 178},
        {"ports not a list", {{"ports", "Next step"}}, 178},
        {"ports of other things keep their count", {{"ports", {1, nullptr}}}, 237},
        {"crossesWindow not a boolean", {{"kind", "delay"}, {"crossesWindow", "true"}}, 244},
        {"rules not a list", {{"kind", "condition"}, {"rules", "a"}}, 259},
        {"arms not a list", {{"kind", "split"}, {"arms", {{"a", 50}}}}, 278},
        {"hours negative", {{"kind", "handoff"}, {"hoursAsked", 48}, {"hours", -1}}, 294},
        {"hours NaN", {{"kind", "handoff"}, {"hoursAsked", 48}, {"hours", nan}}, 294},
        {"hours a fraction", {{"kind", "handoff"}, {"hoursAsked", 48}, {"hours", 48.0}}, 294},
        {"hoursAsked text", {{"kind", "handoff"}, {"hoursAsked", "48"}}, 242},
        {"hoursAsked negative", {{"kind", "handoff"}, {"hoursAsked", -48}}, 242},
        {"hoursAsked too large", {{"kind", "handoff"}, {"hoursAsked", huge}}, 242},
        {"message not text", {{"kind", "message"}, {"message", 42}}, 178},
        {"stats not a list", {{"kind", "message"}, {"stats", 5}}, 178},
        {"stats negative", {{"kind", "message"}, {"stats", {-5}}}, 178},
        {"stats NaN", {{"kind", "message"}, {"stats", {nan}}}, 178},
        {"stats text", {{"kind", "message"}, {"stats", {"5"}}}, 178},
        {"portKeys not a list", {{"kind", "ask"}, {"portKeys", "reply:a"}}, 178},
        {"data not a dictionary", json::array({1, 2}), 178},
        {"data null", nullptr, 178},
        {"data text", "kind", 178},
        {"an unbroken 20,000-character word",
         {{"kind", "message"}, {"message", std::string(20000, 'w')}, {"text", std::string(20000, 'w')}},
         108 + 19 * 6 + 12 + 16 + 14 + 56 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node node = stepNode(c.data);
        EXPECT_DOUBLE_EQ(node.h, c.height);
        EXPECT_FALSE(StepCardGeometry::isTrigger(node));
        for (int i = -1; i < 3; ++i) {
            EXPECT_TRUE(std::isfinite(StepCardGeometry::portY(node, i)));
            EXPECT_TRUE(std::isfinite(StepCardGeometry::portInset(node, i)));
        }
    }

    EXPECT_EQ(StepCardGeometry::ports(stepNode({{"ports", {"A", 3, "B"}}})), (std::vector<std::string>{"A", "", "B"}));
    EXPECT_EQ(StepCardGeometry::text(stepNode({{"text", json::array()}})), "");
    EXPECT_FALSE(StepCardGeometry::isTrigger(stepNode({{"trigger", 1}})));
    EXPECT_FALSE(StepCardGeometry::isTrigger(stepNode({{"trigger", "true"}})));
    EXPECT_TRUE(StepCardGeometry::isTrigger(stepNode({{"trigger", true}, {"kind", "delay"}})));
}

}  // namespace tavik
