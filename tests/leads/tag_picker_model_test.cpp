#include "core/leads/tag_picker_model.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using Labels = std::vector<std::string>;

TagRecord pickerTag(const std::string& label, std::optional<std::string> facet = std::nullopt) {
    std::string id = "tag_";
    for (char c : label) id += (c == ' ') ? '_' : c;
    return {id, label, std::nullopt, std::nullopt, std::move(facet)};
}

Labels labelsOf(const std::vector<TagRecord>& tags) {
    Labels out;
    for (const auto& t : tags) out.push_back(t.label);
    return out;
}

// A catalogue in the store's order (label, ignoring case).
const std::vector<TagRecord>& pickerCatalogue() {
    static const std::vector<TagRecord> all = {
        pickerTag("Café"),
        pickerTag("Cold lead"),
        pickerTag("Hot"),
        pickerTag("Lead"),
        {"tag_origin_outbound", "Outbound", std::nullopt, std::nullopt, std::string("origin")},
        pickerTag(" outbound ", "origin"),
        pickerTag("Résumé sent"),
    };
    return all;
}

TEST(TagPickerModelTest, MatchesIgnoreCaseAndDiacriticsAndLeaveOutOwnAndOutboundTags) {
    const std::vector<TagRecord> mine = {pickerTag("Hot")};
    struct Case {
        const char* query;
        Labels listed;
    };
    const std::vector<Case> cases = {
        {"", {"Café", "Cold lead", "Lead", "Résumé sent"}},
        {"   \n", {"Café", "Cold lead", "Lead", "Résumé sent"}},
        {"cafe", {"Café"}},
        {"CAFÉ", {"Café"}},
        {"lead", {"Cold lead", "Lead"}},
        {" resume ", {"Résumé sent"}},
        {"hot", {}},   // the person carries it
        {"outb", {}},  // the outbound mark never lists
        {"zebra", {}},
        {"d l", {"Cold lead"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(labelsOf(TagPickerModel::matches(pickerCatalogue(), mine, c.query)), c.listed);
    }
}

TEST(TagPickerModelTest, CreatingComparesCaseOnlyAndReturnPrefersIt) {
    const std::vector<TagRecord> mine = {pickerTag("Hot")};
    struct Case {
        const char* query;
        bool canCreate;
        std::optional<std::string> returnApplies;
    };
    const std::vector<Case> cases = {
        {"cafe", true, "cafe"},        // diacritics count: a new tag, though Café is listed
        {"  CAFÉ ", false, "Café"},    // same label but for case
        {"lead", false, "Cold lead"},  // no create row; the first match wins
        {"LEAD", false, "Cold lead"}, {"HOT", false, std::nullopt},  // the person's own tag: nothing to create or apply
        {"Col", true, "Col"},                                        // creating wins over the first match
        {"", false, std::nullopt},    {"  ", false, std::nullopt},  {"STRASSE", true, "STRASSE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(TagPickerModel::canCreate(pickerCatalogue(), mine, c.query), c.canCreate);
        EXPECT_EQ(TagPickerModel::commitLabel(pickerCatalogue(), mine, c.query), c.returnApplies);
    }
    // Full case folding: "ß" folds to "ss".
    EXPECT_TRUE(TagPickerModel::sameIgnoringCase("Straße", "STRASSE"));
    EXPECT_FALSE(TagPickerModel::sameIgnoringCase("Café", "cafe"));
    // An empty catalogue: any text can be created.
    EXPECT_EQ(TagPickerModel::commitLabel({}, {}, " New one "), "New one");
}

TEST(TagPickerModelTest, ARuleNeedsMoreThanSpacesAndTabs) {
    for (const char* blank : {"", " ", "\t \t"}) EXPECT_FALSE(TagPickerModel::ruleReady(blank)) << blank;
    for (const char* rule : {"x", "  budget over 5k ", "\n"}) EXPECT_TRUE(TagPickerModel::ruleReady(rule)) << rule;
}

TEST(TagPickerModelTest, OneMatcherServesManyLabels) {
    const TagLabelMatcher matcher("lead");
    EXPECT_TRUE(matcher.contains("Cold LEAD"));
    EXPECT_TRUE(matcher.contains("Léad magnet"));
    EXPECT_FALSE(matcher.contains("Led"));
    EXPECT_FALSE(matcher.contains(""));
    EXPECT_TRUE(TagLabelMatcher("").contains("anything"));
}

}  // namespace
}  // namespace tavik
