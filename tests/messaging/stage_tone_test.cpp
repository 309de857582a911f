// Stage colour families: which family each stage key wears and the colours
// of each family in both looks.
#include "core/messaging/stage_tone.h"

#include "core/store/tavik_schema.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <string>
#include <vector>

namespace tavik::test {
namespace {

TEST(StageStyle, GivesEveryStageKeyItsTone) {
    struct Case {
        std::string key;
        StageTone tone;
    };
    const std::vector<Case> cases = {
        {"new_conversation", StageTone::fresh},
        {"new_lead", StageTone::newLead},
        {"in_contact", StageTone::talking},
        {"qualified", StageTone::good},
        {"call_booked", StageTone::booked},
        {"deposit", StageTone::good},
        {"won", StageTone::good},
        {"no_show", StageTone::warn},
        {"unqualified", StageTone::cold},
        {"lost", StageTone::cold},
        {"ghosted", StageTone::cold},
        {"spam", StageTone::cold},
        {"automation", StageTone::fresh},
        {"custom_stage", StageTone::fresh},
        {"", StageTone::fresh},
        {"Qualified", StageTone::fresh},
        {"won ", StageTone::fresh},
    };
    for (const auto& c : cases) EXPECT_EQ(StageStyle::tone(c.key), c.tone) << "\"" << c.key << "\"";

    // The table above names every built-in stage.
    for (const auto& stage : TavikSchema::stages()) {
        EXPECT_TRUE(std::any_of(cases.begin(), cases.end(), [&](const Case& c) { return c.key == stage.key; }))
            << stage.key;
    }
}

TEST(StageToneColors, MatchTheToneTable) {
    struct Case {
        StageTone tone;
        StageRgb light, dark, vivid;
    };
    const std::vector<Case> cases = {
        {StageTone::newLead, {36, 87, 143}, {123, 170, 208}, {57, 118, 174}},
        {StageTone::fresh, {67, 56, 202}, {156, 163, 255}, {99, 91, 255}},
        {StageTone::talking, {109, 40, 217}, {186, 150, 255}, {191, 64, 255}},
        {StageTone::booked, {21, 101, 192}, {110, 175, 255}, {0, 145, 255}},
        {StageTone::good, {4, 106, 72}, {88, 214, 141}, {20, 209, 90}},
        {StageTone::warn, {150, 64, 6}, {240, 180, 90}, {255, 145, 0}},
        {StageTone::cold, {190, 30, 45}, {255, 124, 124}, {255, 48, 48}},
    };
    for (const auto& c : cases) {
        const int tone = static_cast<int>(c.tone);
        EXPECT_EQ(StageToneColors::color(c.tone, true), c.light) << tone;
        EXPECT_EQ(StageToneColors::color(c.tone, false), c.dark) << tone;
        EXPECT_EQ(StageToneColors::vivid(c.tone, true), c.vivid) << tone;
        EXPECT_EQ(StageToneColors::vivid(c.tone, false), c.vivid) << tone;
        EXPECT_EQ(StageToneColors::wash(c.tone, true), c.light) << tone;
        EXPECT_EQ(StageToneColors::wash(c.tone, false), c.dark) << tone;
    }
    EXPECT_DOUBLE_EQ(StageToneColors::kWashOpacity, 0.18);
}

TEST(TagTone, FollowsFacetThenLabel) {
    struct Case {
        const char* label;
        std::optional<std::string_view> facet;
        std::optional<StageTone> tone;
    };
    const Case cases[] = {
        {" Spam ", std::nullopt, StageTone::cold},
        {"spam", "signal", StageTone::cold},
        {"Cold", "Temperature", StageTone::booked},
        {"Hot lead", "temperature", StageTone::warn},
        {"\nWarm nurture ", "temperature", StageTone::warn},
        {"Not enough yet", "temperature", std::nullopt},
        {"Cold", "signal", StageTone::good},
        {"Trust objection", "objection", StageTone::talking},
        {"Price shopper", "risk", StageTone::cold},
        {"Referral", "relationship", StageTone::booked},
        {"Hot lead", std::nullopt, std::nullopt},
        {"Outbound", "origin", std::nullopt},
        {"Cold", " temperature", std::nullopt},  // the facet is not trimmed
    };
    for (const auto& c : cases) EXPECT_EQ(TagTone::tone(c.label, c.facet), c.tone) << "\"" << c.label << "\"";
}

}  // namespace
}  // namespace tavik::test
