// The table of controls of painted step cards: slop around each control,
// the later of overlapping controls winning, repaints replacing, forgetting.
#include "core/board/step_card_hits.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tavik::test {
namespace {

TEST(StepCardHitsTest, AnswersWithinThreePointsOfAControl) {
    const std::string card = "hits-slop";
    EXPECT_TRUE(StepCardHits::all(card).empty());
    EXPECT_FALSE(StepCardHits::hit(card, 0, 0));
    StepCardHits::set(card, {{{100, 100, 20, 10}, "more"}});
    struct Probe {
        double x, y;
        std::optional<std::string> key;
    } probes[] = {
        {110, 105, "more"},
        {98, 105, "more"},
        {122, 105, "more"},
        {110, 98, "more"},
        {110, 112, "more"},
        {96, 105, std::nullopt},
        {124, 105, std::nullopt},
        {110, 96, std::nullopt},
        {110, 114, std::nullopt},
        // The grown rectangle holds its left and top edges, not its right
        // and bottom ones.
        {97, 97, "more"},
        {123, 105, std::nullopt},
        {110, 113, std::nullopt},
    };
    for (const auto& p : probes) EXPECT_EQ(StepCardHits::hit(card, p.x, p.y), p.key) << p.x << ", " << p.y;
    StepCardHits::forget(card);
}

TEST(StepCardHitsTest, TheLaterOfOverlappingControlsWins) {
    const std::string card = "hits-overlap";
    StepCardHits::set(card, {{{20, 84, 300, 100}, "open"}, {{40, 120, 30, 20}, "delay:up"}});
    EXPECT_EQ(StepCardHits::hit(card, 50, 130), "delay:up");
    EXPECT_EQ(StepCardHits::hit(card, 200, 130), "open");
    StepCardHits::set(card, {{{40, 120, 30, 20}, "delay:up"}, {{20, 84, 300, 100}, "open"}});
    EXPECT_EQ(StepCardHits::hit(card, 50, 130), "open");
    StepCardHits::forget(card);
}

TEST(StepCardHitsTest, ARepaintReplacesAndForgetClears) {
    const std::string card = "hits-repaint";
    const CardHit more{{293, 21, 31, 31}, "more"};
    const CardHit add{{20, 200, 100, 30}, "cond:add"};
    StepCardHits::set(card, {more, add});
    StepCardHits::set("hits-other", {add});
    StepCardHits::set(card, {more});
    EXPECT_EQ(StepCardHits::all(card), std::vector<CardHit>{more});
    EXPECT_FALSE(StepCardHits::hit(card, 30, 210));
    // Other cards keep their lists.
    EXPECT_EQ(StepCardHits::hit("hits-other", 30, 210), "cond:add");

    StepCardHits::forget(card);
    EXPECT_TRUE(StepCardHits::all(card).empty());
    EXPECT_FALSE(StepCardHits::hit(card, 300, 30));
    StepCardHits::set(card, {});
    EXPECT_TRUE(StepCardHits::all(card).empty());
    StepCardHits::forget("hits-other");
}

}  // namespace
}  // namespace tavik::test
