// A lead's tags on an inbox row: the packed column, which tags mark an
// outbound conversation, when an assistant tag goes stale, which one tag
// earns the secondary chip, and the chip's help text.
#include "core/messaging/inbox_signal_display.h"

#include "core/messaging/signal_action.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

// One packed record from its fields.
std::string signalRecord(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) out += (i ? "\x01" : "") + fields[i];
    return out;
}

std::string signalColumn(const std::vector<std::string>& records) {
    std::string out;
    for (std::size_t i = 0; i < records.size(); ++i) out += (i ? "\x02" : "") + records[i];
    return out;
}

InboxTag signalTag(std::string id, std::optional<std::string> facet, std::string by = "ai", double appliedAt = 100,
                   double confidence = 0.9) {
    InboxTag tag;
    tag.label = id;
    tag.tagID = std::move(id);
    tag.facet = std::move(facet);
    tag.by = std::move(by);
    tag.appliedAt = appliedAt;
    tag.confidence = confidence;
    return tag;
}

TEST(InboxSignalDisplay, DecodesEightAndFourFieldRecordsAndSkipsTheRest) {
    EXPECT_TRUE(InboxSignalDisplay::decode("").empty());
    EXPECT_TRUE(InboxSignalDisplay::decode("\x02\x02").empty());

    const auto tags = InboxSignalDisplay::decode(signalColumn({
        signalRecord(
            {"Price", "", "tag_sig_price", "1700000000.25", "ai", "Asked twice", R"(["how much?","cost"])", "0.8"}),
        signalRecord({"Five", "signal", "tag_5", "1", "ai"}),
        signalRecord({"Six", "signal", "tag_6", "1", "ai", "why"}),
        signalRecord({"Seven", "signal", "tag_7", "1", "ai", "why", "[]"}),
        "",
        signalRecord({"Bad evidence", "risk", "tag_risk_x", "abc", "human", "", R"({"a":1})", "abc"}),
        signalRecord({"Mixed evidence", "risk", "", "12junk", "human", "", R"(["a",1])", "0.5x"}),
        signalRecord({"Hot", "temperature", "tag_temp_hot", "42"}),
    }));
    ASSERT_EQ(tags.size(), 4u);

    EXPECT_EQ(tags[0].label, "Price");
    EXPECT_EQ(tags[0].facet, std::nullopt);
    EXPECT_EQ(tags[0].tagID, "tag_sig_price");
    EXPECT_EQ(tags[0].appliedAt, 1700000000.25);
    EXPECT_EQ(tags[0].by, "ai");
    EXPECT_EQ(tags[0].why, "Asked twice");
    EXPECT_EQ(tags[0].evidence, (std::vector<std::string>{"how much?", "cost"}));
    EXPECT_EQ(tags[0].confidence, 0.8);

    // Unreadable numbers are 0 and unreadable evidence is none; the tag stays.
    EXPECT_EQ(tags[1].label, "Bad evidence");
    EXPECT_EQ(tags[1].appliedAt, 0);
    EXPECT_TRUE(tags[1].evidence.empty());
    EXPECT_EQ(tags[1].confidence, 0);
    EXPECT_EQ(tags[2].tagID, "");  // an empty id field is still an id
    EXPECT_EQ(tags[2].id(), "");
    EXPECT_EQ(tags[2].appliedAt, 0);
    EXPECT_TRUE(tags[2].evidence.empty());
    EXPECT_EQ(tags[2].confidence, 0);

    // Four fields: nobody recorded as the applier, full confidence.
    EXPECT_EQ(tags[3], (InboxTag{"Hot", "temperature", "tag_temp_hot", 42, "", "", {}, 1.0}));
    EXPECT_TRUE(InboxSignalDisplay::isCurrent(tags[3], 1000, 1000));
    EXPECT_EQ(InboxTagPriority::decode(signalRecord({"Hot", "temperature", "tag_temp_hot", "42"})).size(), 1u);
}

TEST(InboxSignalDisplay, OutboundOriginByIdOrByOriginLabel) {
    struct Case {
        std::optional<std::string> id;
        std::string label;
        std::optional<std::string> facet;
        bool outbound;
    };
    const std::vector<Case> cases = {
        {"tag_origin_outbound", "Anything", std::nullopt, true},
        {std::nullopt, " Outbound ", "origin", true},
        {"tag_custom", "\tOUTBOUND\n", "origin", true},
        {std::nullopt, "Outbound", "source", false},
        {std::nullopt, "tag_origin_outbound", std::nullopt, false},  // the label is not an id here
        {std::nullopt, "Outbound DM", "origin", false},
        {"tag_origin_inbound", "Inbound", "origin", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InboxSignalDisplay::isOutboundOrigin(c.id, c.label, c.facet), c.outbound) << c.label;
    }
}

TEST(InboxSignalDisplay, RanksByIdThenFacetAndKeepsQuietTagsOffChips) {
    struct Case {
        InboxTag tag;
        std::optional<int> rank;
    };
    auto labelled = [](std::string label, std::optional<std::string> facet) {
        InboxTag tag;
        tag.label = std::move(label);
        tag.facet = std::move(facet);
        return tag;
    };
    const std::vector<Case> cases = {
        {signalTag("tag_origin_outbound", "origin"), std::nullopt},
        {labelled(" Outbound ", "origin"), std::nullopt},
        {labelled("Read, no reply", "engagement"), std::nullopt},
        {labelled(" SEEN", std::nullopt), std::nullopt},
        {labelled("Not enough yet", "signal"), std::nullopt},
        {signalTag("tag_fact_seen", "engagement"), std::nullopt},
        {signalTag("tag_temp_unknown", "temperature"), std::nullopt},
        {signalTag("tag_fact_window", "qualification"), std::nullopt},
        {signalTag("tag_fact_window", "engagement"), 0},
        {signalTag("tag_temp_cold", "temperature"), 10},
        {signalTag("tag_risk_waster", "risk"), 11},
        {signalTag("tag_sig_fast", "signal"), 20},
        {signalTag("tag_sig_timeline", "signal"), 21},
        {signalTag("tag_budget_none", "budget"), 30},
        {signalTag("tag_temp_hot", "temperature"), 40},
        {signalTag("tag_temp_warm", "temperature"), 41},
        {signalTag("tag_fact_noreply", "engagement"), 70},
        {signalTag("tag_obj_spouse", "objection"), 31},
        {signalTag("tag_risk_other", "risk"), 31},
        {signalTag("tag_temp_lukewarm", "temperature"), 42},
        {signalTag("tag_sig_comparing", "signal"), 50},
        {signalTag("tag_budget_high", "budget"), 50},
        {signalTag("tag_rel_referral", "relationship"), 60},
        {signalTag("tag_eng_voice", "engagement"), 70},
        {signalTag("tag_origin_ad", "origin"), 100},
        {signalTag("tag_custom", "custom"), 80},
        {labelled("VIP", std::nullopt), 80},  // no id: the label is the id
    };
    for (const auto& c : cases) EXPECT_EQ(InboxSignalDisplay::rank(c.tag), c.rank) << c.tag.label;
}

TEST(InboxSignalDisplay, AssistantTagsGoStaleOnDoubtOrNewerMessages) {
    struct Case {
        const char* name;
        InboxTag tag;
        std::optional<double> lastInboundAt, lastMessageAt;
        bool current;
    };
    const std::vector<Case> cases = {
        {"price at 0.79", signalTag("tag_sig_price", "signal", "ai", 100, 0.79), 100, 100, false},
        {"price at 0.8, message at the same moment", signalTag("tag_sig_price", "signal", "ai", 100, 0.8), 100, 100,
         true},
        {"price, later message", signalTag("tag_sig_price", "signal", "ai", 100, 0.8), 90, 101, false},
        {"price, no message known", signalTag("tag_sig_price", "signal", "ai", 100, 0.8), std::nullopt, std::nullopt,
         true},
        {"price, applied-at unknown", signalTag("tag_sig_price", "signal", "ai", 0, 0.8), 50, 101, true},
        {"human price tag at 0.1", signalTag("tag_sig_price", "signal", "human", 100, 0.1), 500, 500, true},
        {"noreply, lead writes later", signalTag("tag_fact_noreply", "engagement", "ai", 100, 0.5), 101, 101, false},
        {"noreply, only the business writes", signalTag("tag_fact_noreply", "engagement", "ai", 100, 0.5), 90, 101,
         true},
        {"noreply, lead never wrote", signalTag("tag_fact_noreply", "engagement", "ai", 100, 0.5), std::nullopt, 101,
         true},
        {"cold, business writes later", signalTag("tag_temp_cold", "temperature", "ai", 100, 0.9), 90, 101, false},
        {"cold, lead writes later", signalTag("tag_temp_cold", "temperature", "ai", 100, 0.9), 101, 101, false},
        {"cold, nothing newer", signalTag("tag_temp_cold", "temperature", "ai", 100, 0.9), 100, 100, true},
        {"seen without facet, lead writes", signalTag("tag_fact_seen", std::nullopt, "ai", 100, 0.1), 150, 150, false},
        {"relationship at 0.1", signalTag("tag_rel_friend", "relationship", "ai", 100, 0.1), 500, 500, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(InboxSignalDisplay::isCurrent(c.tag, c.lastInboundAt, c.lastMessageAt), c.current) << c.name;
    }
}

TEST(InboxSignalDisplay, SecondaryChipIsTheBestCurrentRankedTag) {
    const auto window = signalTag("tag_fact_window", "engagement", "human", 50);
    const auto hot = signalTag("tag_temp_hot", "temperature", "ai", 100);
    const auto comparing = signalTag("tag_sig_comparing", "signal", "ai", 100);
    const auto discount = signalTag("tag_sig_discount", "signal", "ai", 120);
    const auto outbound = signalTag("tag_origin_outbound", "origin", "human", 200);
    const auto doubtfulCold = signalTag("tag_temp_cold", "temperature", "ai", 100, 0.5);
    const auto sameMomentDiscount = signalTag("tag_sig_discount", "signal", "ai", 100);
    struct Case {
        const char* name;
        std::vector<InboxTag> tags;
        std::optional<std::string> chip;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, std::nullopt},
        {"only quiet tags", {outbound}, std::nullopt},
        {"rank 0 beats 40", {hot, window}, "tag_fact_window"},
        {"equal ranks: latest applied", {comparing, discount}, "tag_sig_discount"},
        {"equal ranks, same moment: smaller id", {sameMomentDiscount, comparing}, "tag_sig_comparing"},
        {"a stale better tag gives way", {doubtfulCold, hot}, "tag_temp_hot"},
        {"stale tags only", {doubtfulCold}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto chip = InboxTagPriority::secondary(c.tags, 100, 100);
        EXPECT_EQ(chip ? std::optional(chip->id()) : std::nullopt, c.chip) << c.name;
    }
    // A later message retires the assistant's signals; the hand-set window tag stays.
    EXPECT_EQ(InboxSignalDisplay::secondary({hot, comparing, window}, 90, 150)->id(), "tag_fact_window");
}

TEST(InboxSignalDisplay, ExplanationJoinsReasonEvidenceAndGuidance) {
    auto tag = signalTag("tag_sig_comparing", "signal");
    tag.why = "Asked about cost.";
    tag.evidence = {"how much?", "", "is there a plan"};
    // No action for this signal: reason and quotes only; an empty quote still shows its marks.
    EXPECT_EQ(InboxTagPriority::explanation(tag),
              "Asked about cost.\n\n\u201Chow much?\u201D\n\n\u201C\u201D\n\n\u201Cis there a plan\u201D");

    tag = signalTag("tag_sig_price", "signal");
    tag.why = "Asked about cost.";
    tag.evidence = {"how much?"};
    EXPECT_EQ(InboxTagPriority::explanation(tag),
              "Asked about cost.\n\n\u201Chow much?\u201D\n\n" + SignalAction::forTag("tag_sig_price")->guidance);

    auto bare = signalTag("tag_sig_comparing", "signal");
    EXPECT_EQ(InboxTagPriority::explanation(bare), "");
    bare.tagID.reset();
    bare.label = "tag_fact_window";  // no id: the label asks for the guidance
    EXPECT_EQ(InboxTagPriority::explanation(bare), SignalAction::forTag("tag_fact_window")->guidance);
}

TEST(SignalAction, MatchesWholeIdsExactly) {
    const auto price = SignalAction::forTag("tag_sig_price");
    ASSERT_TRUE(price);
    EXPECT_EQ(price->title, "Answer their pricing question");
    EXPECT_EQ(SignalAction::forTag("tag_budget_plan"), price);
    EXPECT_EQ(SignalAction::forTag("tag_fact_window")->title, "Review the next reply");
    EXPECT_EQ(SignalAction::forTag("tag_obj_timing")->title, "Work through the blocker");
    for (const char* other : {"TAG_SIG_PRICE", "tag_sig_price ", "tag_sig_pric", "", "tag_sig_comparing"})
        EXPECT_FALSE(SignalAction::forTag(other)) << "\"" << other << "\"";
}

}  // namespace
}  // namespace tavik::test
