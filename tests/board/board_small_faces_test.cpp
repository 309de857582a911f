// The ask button's measurements and the ice pill's press, the anchor's
// published counts and lamp words (from several threads), and the
// competitor form's rectangles and click slop.
#include "core/board/ask_face.h"
#include "core/board/brain_anchor.h"
#include "core/board/comp_form.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tavik::test {
namespace {

class FourPerByte : public TextMeasurer {
public:
    double width(std::string_view text) const override { return 4.0 * static_cast<double>(text.size()); }
};

TEST(AskFaceTest, WidthIsTheLabelPlusExtra) {
    const FourPerByte m;
    const double label = m.width("Ask Tavik  \u2197");
    EXPECT_DOUBLE_EQ(AskFace::width(0, m), label);
    EXPECT_DOUBLE_EQ(AskFace::width(30, m), label + 30);
    EXPECT_DOUBLE_EQ(AskFace::width(34, m), label + 34);
}

TEST(AskFaceTest, OnlyATallVideoGetsTheSquarerBar) {
    struct Case {
        double w, h;
        bool video;
        double radius;
    };
    const Case cases[] = {
        {100, 114, true, 17}, {100, 116, true, 10}, {100, 116, false, 17}, {100, 60, false, 17}, {300, 900, true, 10},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(askButtonRadius(c.w, c.h, c.video), c.radius) << c.w << "x" << c.h;
}

TEST(AskFaceTest, PressedIcePillSinks) {
    const IcePillLook rest = icePillLook(0), down = icePillLook(1), half = icePillLook(0.5);
    EXPECT_DOUBLE_EQ(rest.shade, 1);
    EXPECT_DOUBLE_EQ(rest.shadowDy, 3);
    EXPECT_DOUBLE_EQ(rest.shadowBlur, 6);
    EXPECT_DOUBLE_EQ(down.shade, 0.84);
    EXPECT_DOUBLE_EQ(down.shadowDy, 1);
    EXPECT_DOUBLE_EQ(down.shadowBlur, 2.5);
    EXPECT_DOUBLE_EQ(half.shade, 0.92);
    // Out-of-range presses are held to the ends.
    EXPECT_DOUBLE_EQ(icePillLook(4).shade, 0.84);
    EXPECT_DOUBLE_EQ(icePillLook(-1).shadowDy, 3);
}

TEST(BrainAnchorTest, UnknownBoardHasNoCountNotZero) {
    BrainAnchorCount counts;
    EXPECT_EQ(counts.get("board-never-seen"), std::nullopt);
    counts.set("b", 0);
    EXPECT_EQ(counts.get("b"), 0);
    counts.set("b", 7);
    EXPECT_EQ(counts.get("b"), 7);
    EXPECT_EQ(&BrainAnchorCount::shared(), &BrainAnchorCount::shared());
}

TEST(BrainAnchorTest, CountsHoldUnderConcurrentPublishers) {
    BrainAnchorCount counts;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&counts, t] {
            for (int i = 0; i < 500; ++i) {
                counts.set("board-" + std::to_string(t), i);
                (void)counts.get("board-" + std::to_string((t + 1) % 4));
            }
        });
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(counts.get("board-" + std::to_string(t)), 499);
}

TEST(BrainAnchorTest, LampAndActivityRoundTripTheirWords) {
    for (AnchorLamp lamp : {AnchorLamp::reading, AnchorLamp::ready, AnchorLamp::offline})
        EXPECT_EQ(anchorLampFromText(anchorLampText(lamp)), lamp);
    EXPECT_EQ(anchorLampText(AnchorLamp::reading), "Reading\u2026");
    EXPECT_EQ(anchorLampText(AnchorLamp::offline), "Not connected");
    EXPECT_EQ(anchorLampFromText("Reading..."), std::nullopt);
    EXPECT_EQ(anchorLampFromText("ready"), std::nullopt);
    for (AnchorActivity a : {AnchorActivity::ready, AnchorActivity::analyzing, AnchorActivity::attention})
        EXPECT_EQ(anchorActivityFromText(anchorActivityText(a)), a);
    EXPECT_EQ(anchorActivityFromText("Ready"), std::nullopt);
    const std::unordered_set<AnchorLamp> lamps{AnchorLamp::ready, AnchorLamp::ready, AnchorLamp::offline};
    EXPECT_EQ(lamps.size(), 2u);

    BrainAnchorState state;
    state.setLamp(AnchorLamp::offline);
    state.setActivity(AnchorActivity::attention);
    EXPECT_EQ(state.get().lamp, AnchorLamp::offline);
    EXPECT_EQ(state.get().activity, AnchorActivity::attention);
}

TEST(CompFormTest, FieldsOfA400By320Card) {
    const std::vector<CompField> expected = {
        {"handle", {20, 20, 138, 14}},   {"platform", {164, 17, 24, 20}},    {"name", {20, 37, 168, 30}},
        {"followers", {20, 80, 56, 34}}, {"niche", {20, 132, 168, 32}},      {"positioning", {20, 170, 168, 32}},
        {"notes", {20, 214, 168, 46}},   {"highlights", {20, 238, 168, 20}}, {"photo", {208, 0, 192, 320}},
    };
    EXPECT_EQ(CompForm::fields(400, 320), expected);
    EXPECT_EQ(CompForm::editRect(400, 320), (CardRect{20, 270, 84, 28}));
    EXPECT_EQ(CompForm::rect("notes", 400, 320), (CardRect{20, 214, 168, 46}));
    EXPECT_EQ(CompForm::rect("funnel", 400, 320), std::nullopt);
    EXPECT_EQ(CompForm::rect("nope", 400, 320), std::nullopt);
}

TEST(CompFormTest, PhotoEdgeRoundsHalvesAway) {
    // 401 × 0.52 = 208.52 → 209; 405 × 0.52 = 210.6 → 211; 425 × 0.52 = 221 exactly.
    for (auto [w, L] : {std::pair{401.0, 209.0}, std::pair{405.0, 211.0}, std::pair{425.0, 221.0}}) {
        const auto photo = CompForm::rect("photo", w, 320);
        ASSERT_TRUE(photo);
        EXPECT_DOUBLE_EQ(photo->x, L) << w;
        EXPECT_DOUBLE_EQ(photo->w, w - L);
        EXPECT_DOUBLE_EQ(CompForm::rect("name", w, 320)->w, L - 40);
    }
}

TEST(CompFormTest, PlaceholdersByKey) {
    EXPECT_EQ(CompForm::placeholder("handle"), "@handle");
    EXPECT_EQ(CompForm::placeholder("notes"), "What's working for them, what feels off\u2026");
    EXPECT_EQ(CompForm::placeholder("funnel"), "lead magnet \u2192 offer \u2192 price");
    EXPECT_EQ(CompForm::placeholder("rssFeeds"), "blog / podcast RSS, comma separated");
    EXPECT_EQ(CompForm::placeholder("photo"), "");
    EXPECT_EQ(CompForm::placeholder("whatever"), "");
}

TEST(CompFormTest, ClicksFindTheFieldWithinItsSlop) {
    const double w = 400, h = 320;
    const double nameRight = 20 + 168, nameMid = 37 + 15;
    struct Case {
        double x, y;
        std::optional<std::string> key;
    };
    const Case cases[] = {
        {17, 280, "__edit"},        // 3 points left of the edit button
        {16.9, 280, std::nullopt},  // beyond its slop, in the column's margin
        {nameRight + 3, nameMid, "name"},
        {nameRight + 4, nameMid, std::nullopt},  // the grown right edge itself is outside
        {nameRight + 5, nameMid, std::nullopt},
        // Where the handle's bottom slop and the name's top slop overlap,
        // the field earlier in the layout wins.
        {100, 36.9, "handle"},
        {100, 37, "name"},
        {300, 100, "photo"},
        {400, 320, "photo"},  // the card's far corner, inside the photo's slop
        {-1, 50, std::nullopt},
        {50, 321, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(CompForm::hit(c.x, c.y, w, h), c.key) << c.x << "," << c.y;
}

}  // namespace
}  // namespace tavik::test
