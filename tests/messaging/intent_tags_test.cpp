#include "core/messaging/intent_tags.h"

#include "tools_fixture.h"

#include <gtest/gtest.h>

namespace tavik::test {
namespace {

using IntentTagsTest = ToolsTest;

std::string intentTagRow(const std::string& label, const std::string& rule, const std::string& kind,
                         const std::string& facet, int exclusive, int hidden) {
    return label + "|" + rule + "|" + kind + "|" + facet + "|" + std::to_string(exclusive) + "|" +
           std::to_string(hidden);
}

constexpr const char* kIntentTagColumns =
    "label || '|' || IFNULL(rule, 'NULL') || '|' || IFNULL(kind, 'NULL') || '|' || IFNULL(facet, 'NULL') || '|' || "
    "exclusive || '|' || hidden";

TEST_F(IntentTagsTest, AnEmptyStoreGetsTheWholeVocabulary) {
    const int before = rows("SELECT 1 FROM tags");
    IntentTags::seedIfMissing(*db_, clock_);
    EXPECT_EQ(rows("SELECT 1 FROM tags") - before, 38);
    EXPECT_EQ(rows("SELECT 1 FROM tags WHERE kind = 'intent'"), 33);
    EXPECT_EQ(rows("SELECT 1 FROM tags WHERE kind = 'fact'"), 5);
    EXPECT_EQ(text("SELECT group_concat(id) FROM tags WHERE hidden = 1"), "tag_temp_unknown");
    EXPECT_EQ(rows("SELECT 1 FROM tags WHERE kind IS NOT NULL AND exclusive = 1"), 8);
    EXPECT_EQ(rows("SELECT 1 FROM tags WHERE kind IS NOT NULL AND exclusive <> (facet IN ('temperature', "
                   "'relationship'))"),
              0);
    // One logged insert per seed, in list order.
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'tags' AND op = 'insert'"), 38);
    EXPECT_EQ(text("SELECT key FROM changes WHERE tbl = 'tags' ORDER BY seq LIMIT 1"), "tag_temp_hot");
    EXPECT_EQ(text("SELECT key FROM changes WHERE tbl = 'tags' ORDER BY seq DESC LIMIT 1"), "tag_fact_window");

    const std::string tag = "SELECT " + std::string(kIntentTagColumns) + " FROM tags WHERE id = ";
    EXPECT_EQ(text(tag + "'tag_temp_unknown'"),
              intentTagRow("Not enough yet",
                           "Too little has been said to judge their interest. Choose this rather than guessing — it is "
                           "the right answer for most new conversations.",
                           "intent", "temperature", 1, 1));
    EXPECT_EQ(
        text(tag + "'tag_sig_discount'"),
        intentTagRow("Asked for a discount",
                     "They asked for a lower price, a deal, or whether there is a cheaper option. ⚠️ Not the same "
                     "as a price objection: asking for a discount is an attempt to BUY.",
                     "intent", "signal", 0, 0));
    EXPECT_EQ(text(tag + "'tag_rel_audience'"),
              intentTagRow("Follows our content",
                           "They were watching before they wrote — they mention a post, a video, a podcast, or say "
                           "they have been following for a while. Warmth that did not come from this conversation.",
                           "intent", "relationship", 1, 0));
    EXPECT_EQ(text(tag + "'tag_fact_window'"),
              intentTagRow("Window closing",
                           "Instagram's 24-hour reply window on this conversation runs out within six hours.", "fact",
                           "engagement", 0, 0));
    EXPECT_EQ(text("SELECT updated_at FROM tags WHERE id = 'tag_origin_outbound'"), "1700000000.0");
}

TEST_F(IntentTagsTest, ASecondLaunchWritesNothing) {
    IntentTags::seedIfMissing(*db_, clock_);
    const auto after = dump({"tags", "changes"});
    clock_.advance(3600);
    IntentTags::seedIfMissing(*db_, clock_);
    EXPECT_EQ(dump({"tags", "changes"}), after);
}

TEST_F(IntentTagsTest, OnlyPlainTagsOfTheSameIdAreCompleted) {
    exec(
        "INSERT INTO tags(id, label, rule, kind, facet, updated_at) VALUES"
        "('tag_sig_price', 'Money talk', '', NULL, NULL, 1),"
        "('tag_sig_call', 'Call me', NULL, NULL, NULL, 1),"
        "('tag_temp_hot', 'On fire', 'stage = call_booked', 'rule', NULL, 1),"
        "('tag_obj_price', 'Too dear', 'my own words', NULL, 'mine', 1)");
    const std::string tag = "SELECT " + std::string(kIntentTagColumns) + " || '|' || updated_at FROM tags WHERE id = ";
    IntentTags::seedIfMissing(*db_, clock_);
    EXPECT_EQ(text(tag + "'tag_sig_price'"),
              intentTagRow("Money talk", "They asked what it costs, in any form.", "intent", "signal", 0, 0) +
                  "|1700000000.0");
    EXPECT_EQ(text(tag + "'tag_sig_call'"),
              intentTagRow("Call me", "They asked to speak, or agreed to a call.", "intent", "signal", 0, 0) +
                  "|1700000000.0");
    EXPECT_EQ(text(tag + "'tag_temp_hot'"),
              intentTagRow("On fire", "stage = call_booked", "rule", "NULL", 0, 0) + "|1.0");
    EXPECT_EQ(text(tag + "'tag_obj_price'"), intentTagRow("Too dear", "my own words", "NULL", "mine", 0, 0) + "|1.0");
    // The two completed rows and the 34 new ones.
    EXPECT_EQ(rows("SELECT 1 FROM changes WHERE tbl = 'tags'"), 36);
}

TEST_F(IntentTagsTest, NothingIsSeededWhileWritesAreRefused) {
    const auto before = dump({"tags", "changes"});
    writable_ = false;
    IntentTags::seedIfMissing(*db_, clock_);
    writable_ = true;
    EXPECT_EQ(dump({"tags", "changes"}), before);
}

}  // namespace
}  // namespace tavik::test
