// Where wires attach to cards and how they look: handle points on step,
// trigger and plain cards, facing sides, control points, the wire styles and
// the step wire colours by port key.
#include "core/board/wire_look.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;

Node card(const char* type, double x, double y, double w, double h, json data = json::object()) {
    Node n;
    n.id = "c";
    n.type = type;
    n.x = x;
    n.y = y;
    n.w = w;
    n.h = h;
    n.data = std::move(data);
    return n;
}

struct HandleCase {
    const char* handle;
    BoardPoint point;
};

void expectHandles(const Node& node, const std::vector<HandleCase>& cases) {
    for (const auto& c : cases) {
        const BoardPoint got = handlePoint(node, c.handle);
        EXPECT_DOUBLE_EQ(got.x, c.point.x) << node.type << " " << c.handle;
        EXPECT_DOUBLE_EQ(got.y, c.point.y) << node.type << " " << c.handle;
    }
}

TEST(WireLookTest, HandlePointsOnStepTriggerAndPlainCards) {
    expectHandles(card("step", 0, 0, 260, 120), {{"in", {0, 18}},
                                                 {"left", {0, 18}},
                                                 {"right", {260, 60}},
                                                 {"top", {130, 0}},
                                                 {"bottom", {130, 120}},
                                                 {"port:abc", {130, 60}},
                                                 {"port:", {130, 60}},
                                                 {"port:1x", {130, 60}},
                                                 {"port:99999999999", {130, 60}},
                                                 {"middle", {130, 60}}});
    // A split step: its ports sit 36 in from the right, 30 apart from 137.
    expectHandles(card("step", 10, 20, 340, 300, {{"kind", "split"}}),
                  {{"port:0", {314, 157}}, {"port:1", {314, 187}}, {"port:+1", {314, 187}}});
    // A plain text step's ports sit on its right edge under the body.
    expectHandles(card("step", 0, 0, 340, 178), {{"port:0", {340, 94 + 98}}});
    expectHandles(card("step", 0, 0, 260, 120, {{"trigger", true}}),
                  {{"port:0", {248, 90}}, {"port:7", {248, 90}}, {"port:x", {248, 90}}, {"in", {0, 18}}});
    // Cards that are not steps have no input or ports of their own.
    expectHandles(card("note", 0, 0, 260, 120),
                  {{"left", {0, 60}}, {"in", {130, 60}}, {"port:0", {130, 60}}, {"right", {260, 60}}});
}

TEST(WireLookTest, SidesFaceAlongTheLargerCentreDifference) {
    const Node a = card("note", 0, 0, 100, 100);
    struct Case {
        double dx, dy;
        const char* from;
        const char* to;
    };
    for (const Case& c : std::vector<Case>{{100, 100, "bottom", "top"},
                                           {100, -99, "right", "left"},
                                           {-100, 0, "left", "right"},
                                           {0, -100, "top", "bottom"},
                                           {0, 0, "top", "bottom"}}) {
        const auto [from, to] = sidesFor(a, card("note", c.dx, c.dy, 100, 100));
        EXPECT_EQ(from, c.from) << c.dx << ", " << c.dy;
        EXPECT_EQ(to, c.to) << c.dx << ", " << c.dy;
    }
    const auto [from, to] = sidesFor(a, card("note", std::numeric_limits<double>::quiet_NaN(), 0, 100, 100));
    EXPECT_EQ(from, "left");
    EXPECT_EQ(to, "right");
}

TEST(WireLookTest, ControlPointsLeaveAlongTheHandleSide) {
    struct Case {
        const char* handle;
        double distance;
        BoardPoint point;
    };
    for (const Case& c : std::vector<Case>{{"left", 10, {-34, 0}},
                                           {"left", 50, {-34, 0}},
                                           {"in", 100, {-42, 0}},
                                           {"port:2", 100, {42, 0}},
                                           {"right", 100, {42, 0}},
                                           {"top", 100, {0, -42}},
                                           {"bottom", 200, {0, 84}},
                                           {"centre", 200, {0, 0}},
                                           {"left", std::numeric_limits<double>::quiet_NaN(), {-34, 0}}}) {
        const BoardPoint got = control({0, 0}, c.handle, c.distance);
        EXPECT_DOUBLE_EQ(got.x, c.point.x) << c.handle << " " << c.distance;
        EXPECT_DOUBLE_EQ(got.y, c.point.y) << c.handle << " " << c.distance;
    }
}

TEST(WireLookTest, WireStylesByAnchorAndRisk) {
    Edge edge;
    edge.source = "a";
    edge.target = "anchor";
    edge.arcRisk = "drop";
    const WireKind brain = kindOf(edge, "anchor", false);
    EXPECT_TRUE(brain.brain);
    EXPECT_TRUE(brain.baseStyle);
    EXPECT_EQ(brain.rgb, (std::array<float, 3>{242 / 255.f, 242 / 255.f, 247 / 255.f}));
    EXPECT_EQ(brain.tintDim[3], 0.55f);
    EXPECT_EQ(brain.tintBright[3], 0.85f);
    EXPECT_EQ(brain.weight, 2.0);
    EXPECT_EQ(brain.dashOn, 0);

    const WireKind drop = kindOf(edge, std::nullopt, true);
    EXPECT_FALSE(drop.brain);
    EXPECT_FALSE(drop.baseStyle);
    EXPECT_EQ(drop.rgb, (std::array<float, 3>{240 / 255.f, 133 / 255.f, 122 / 255.f}));
    EXPECT_EQ(drop.tintDim, (std::array<float, 4>{240 / 255.f, 133 / 255.f, 122 / 255.f, 0.5f}));
    EXPECT_EQ(drop.tintBright[3], 0.75f);
    EXPECT_EQ(drop.weight, 1.4);
    EXPECT_EQ(drop.dashOn, 5);
    EXPECT_EQ(drop.dashPeriod, 9);

    struct Case {
        std::optional<std::string> risk;
        bool baseStyle;
        double weight;
    };
    const std::array<float, 3> lightGrey{52 / 255.f, 52 / 255.f, 58 / 255.f};
    for (const Case& c : std::vector<Case>{
             {"soft", false, 1.6}, {"clean", false, 1.5}, {std::nullopt, true, 1.3}, {"Drop", true, 1.3}}) {
        edge.arcRisk = c.risk;
        const WireKind k = kindOf(edge, "elsewhere", true);
        EXPECT_FALSE(k.brain);
        EXPECT_EQ(k.baseStyle, c.baseStyle) << c.risk.value_or("none");
        EXPECT_EQ(k.weight, c.weight) << c.risk.value_or("none");
        EXPECT_EQ(k.rgb, lightGrey);
        EXPECT_EQ(k.dashPeriod, 0);
    }

    // A board without an anchor makes no brain wires, even of empty ends.
    Edge loose;
    EXPECT_FALSE(kindOf(loose, std::nullopt, true).brain);
}

TEST(WireLookTest, StepWireToneByPortKey) {
    const std::array<float, 4> red{0.9f, 0.38f, 0.38f, 1}, green{0.26f, 0.68f, 0.47f, 1}, blue{0.4f, 0.54f, 0.9f, 1},
        lightGrey{0.44f, 0.44f, 0.48f, 1}, darkGrey{0.66f, 0.66f, 0.7f, 1};
    const Node step = card("step", 0, 0, 340, 200,
                           {{"portKeys", {"next", "noanswer", "arm:2", "reply:yes", "rule:0", "false", "Noanswer"}}});
    struct Case {
        const char* handle;
        std::array<float, 4> light;
        std::array<float, 4> dark;
    };
    for (const Case& c : std::vector<Case>{{"port:0", lightGrey, darkGrey},
                                           {"port:1", red, red},
                                           {"port:2", blue, blue},
                                           {"port:3", green, green},
                                           {"port:4", green, green},
                                           {"port:5", red, red},
                                           {"port:6", lightGrey, darkGrey},
                                           {"port:7", lightGrey, darkGrey},
                                           {"port:-1", lightGrey, darkGrey},
                                           {"in", lightGrey, darkGrey}}) {
        EXPECT_EQ(stepWireTone(step, c.handle, true), c.light) << c.handle;
        EXPECT_EQ(stepWireTone(step, c.handle, false), c.dark) << c.handle;
    }
    // Port keys that are not all texts, or not a list, name nothing.
    EXPECT_EQ(stepWireTone(card("step", 0, 0, 1, 1, {{"portKeys", {"noanswer", 3}}}), "port:0", true), lightGrey);
    EXPECT_EQ(stepWireTone(card("step", 0, 0, 1, 1, {{"portKeys", "noanswer"}}), "port:0", true), lightGrey);
    EXPECT_EQ(stepWireTone(card("step", 0, 0, 1, 1, json::array()), "port:0", true), lightGrey);
}

}  // namespace
}  // namespace tavik
