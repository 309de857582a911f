// Dividing the inbox list into groups: one group of everything, reply
// urgency buckets with their orderings, and pipeline stages.
#include "core/messaging/inbox_grouping.h"
#include "messaging/row_handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tavik::test {
namespace {

constexpr double kGroupingNow = 1'800'000'000.0;

struct GroupingRowSpec {
    GroupingRowSpec(const char* rowId, Urgency rowUrgency = Urgency::resting, std::optional<double> rowWindowEnd = {},
                    std::optional<double> rowLastInbound = {}, std::optional<double> rowQuietSince = {})
        : id(rowId),
          urgency(rowUrgency),
          windowEnd(rowWindowEnd),
          lastInbound(rowLastInbound),
          quietSince(rowQuietSince) {}
    const char* id;
    Urgency urgency;
    std::optional<double> windowEnd, lastInbound, quietSince;
};

ThreadRowModel groupingRow(const GroupingRowSpec& spec) {
    ThreadRowModel row;
    row.id = spec.id;
    row.urgency = spec.urgency;
    row.windowExpiresAt = spec.windowEnd;
    row.lastInboundAt = spec.lastInbound;
    row.quietSince = spec.quietSince;
    return row;
}

ThreadRowModel groupingStageRow(const char* id, const char* stage) {
    ThreadRowModel row;
    row.id = id;
    row.stage = stage;
    return row;
}

// A group as the list draws it: id, title, tone and the ids of its rows.
struct GroupingShape {
    std::string id, title;
    std::optional<StageTone> tone;
    std::vector<std::string> rowIds;
    bool operator==(const GroupingShape&) const = default;
};

void PrintTo(const GroupingShape& g, std::ostream* os) {
    *os << "{" << g.id << " | " << g.title << " | tone "
        << (g.tone ? std::to_string(static_cast<int>(*g.tone)) : std::string("none")) << " |";
    for (const auto& id : g.rowIds) *os << " " << id;
    *os << "}";
}

std::vector<GroupingShape> groupingShapes(const std::vector<InboxGroup>& groups) {
    std::vector<GroupingShape> out;
    for (const auto& g : groups) {
        GroupingShape s{g.id, g.title, g.tone, {}};
        for (const auto& row : g.rows) s.rowIds.push_back(row->id);
        out.push_back(std::move(s));
    }
    return out;
}

TEST(InboxGrouper, RecentIsOneGroupInTheGivenOrder) {
    const auto rows = rowHandles({groupingRow({"p_c"}), groupingRow({"p_a", Urgency::expiring}), groupingRow({"p_b"})});
    const auto groups = InboxGrouper::build(rows, InboxGrouping::recent, kGroupingNow);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0], (InboxGroup{"all", "", rows, std::nullopt}));

    EXPECT_EQ(groupingShapes(InboxGrouper::build({}, InboxGrouping::recent, kGroupingNow)),
              (std::vector<GroupingShape>{{"all", "", std::nullopt, {}}}));
    EXPECT_TRUE(InboxGrouper::build({}, InboxGrouping::priority, kGroupingNow).empty());
    EXPECT_TRUE(InboxGrouper::build({}, InboxGrouping::stage, kGroupingNow).empty());
}

TEST(InboxGrouper, PriorityBucketsAndOrdersEachBucket) {
    struct Case {
        const char* name;
        std::vector<GroupingRowSpec> rows;
        std::vector<GroupingShape> expected;
    };
    const auto tone = [](StageTone t) { return std::optional<StageTone>(t); };
    const std::vector<Case> cases = {
        {"window ends earliest first, equal and missing ends keep their order",
         {{"e_z", Urgency::expiring, 100.0},
          {"e_none", Urgency::expiring},
          {"e_a", Urgency::expiring, 100.0},
          {"e_early", Urgency::expiring, 40.0},
          {"c_none", Urgency::closing},
          {"c_b", Urgency::closing, 90.0}},
         {{"expiring", "Expiring within the hour", tone(StageTone::cold), {"e_early", "e_z", "e_a", "e_none"}},
          {"closing", "Closing today", tone(StageTone::warn), {"c_b", "c_none"}}}},
        {"waiting rows oldest first, ties by id, no inbound time last",
         {{"d_none", Urgency::due},
          {"d_c", Urgency::due, std::nullopt, 100.0},
          {"d_late", Urgency::due, std::nullopt, 100.0},
          {"d_b", Urgency::due, std::nullopt, 100.0},
          {"d_early", Urgency::due, std::nullopt, 50.0}},
         {{"due", "Waiting on your reply", tone(StageTone::booked), {"d_early", "d_b", "d_c", "d_late", "d_none"}}}},
        {"a due row with a quiet time goes only to the quiet group, after the waiting one",
         {{"q_b", Urgency::due, std::nullopt, 10.0, 200.0},
          {"d_a", Urgency::due, std::nullopt, 300.0},
          {"q_c", Urgency::due, std::nullopt, std::nullopt, 100.0},
          {"q_a", Urgency::due, std::nullopt, 5.0, 200.0}},
         {{"due", "Waiting on your reply", tone(StageTone::booked), {"d_a"}},
          {"quiet", "Gone quiet", tone(StageTone::warn), {"q_c", "q_a", "q_b"}}}},
        {"only quiet rows: no waiting group",
         {{"q_a", Urgency::due, std::nullopt, std::nullopt, 1.0}},
         {{"quiet", "Gone quiet", tone(StageTone::warn), {"q_a"}}}},
        {"every bucket, most urgent first, resting rows as given",
         {{"r_b"},
          {"d_a", Urgency::due, std::nullopt, 1.0},
          {"r_a"},
          {"q_a", Urgency::due, std::nullopt, 1.0, 2.0},
          {"c_a", Urgency::closing, 5.0},
          {"e_a", Urgency::expiring, 9.0}},
         {{"expiring", "Expiring within the hour", tone(StageTone::cold), {"e_a"}},
          {"closing", "Closing today", tone(StageTone::warn), {"c_a"}},
          {"due", "Waiting on your reply", tone(StageTone::booked), {"d_a"}},
          {"quiet", "Gone quiet", tone(StageTone::warn), {"q_a"}},
          {"resting", "Resting", std::nullopt, {"r_b", "r_a"}}}},
    };
    for (const auto& c : cases) {
        std::vector<ThreadRowModel> rows;
        for (const auto& spec : c.rows) rows.push_back(groupingRow(spec));
        EXPECT_EQ(groupingShapes(InboxGrouper::build(rowHandles(rows), InboxGrouping::priority, kGroupingNow)),
                  c.expected)
            << c.name;
    }
}

TEST(InboxGrouper, PriorityGroupsCarryWholeRows) {
    auto row = groupingRow({"p_1", Urgency::closing, 10.0, 5.0});
    row.preview = "Is the programme still open?";
    row.tagIds = {"tag_vip"};
    const auto handles = rowHandles({row});
    const auto groups = InboxGrouper::build(handles, InboxGrouping::priority, kGroupingNow);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].rows, handles);  // the same rows, not copies
    EXPECT_EQ(groups[0], (InboxGroup{"closing", "Closing today", rowHandles({row}), StageTone::warn}));
}

TEST(InboxGrouper, StagesFollowThePipelineThenUnknownKeys) {
    const auto rows = rowHandles({
        groupingStageRow("p_1", "won"),
        groupingStageRow("p_2", "custom_stage"),
        groupingStageRow("p_3", "new_conversation"),
        groupingStageRow("p_4", "won"),
        groupingStageRow("p_5", "ghosted"),
        groupingStageRow("p_6", "late FOLLOW\tup\nnow"),
        groupingStageRow("p_7", "automation"),
        groupingStageRow("p_8", "Won"),
        groupingStageRow("p_9", ""),
        groupingStageRow("p_10", "no_show"),
    });
    auto groups = groupingShapes(InboxGrouper::build(rows, InboxGrouping::stage, kGroupingNow));
    const std::vector<GroupingShape> known = {
        {"new_conversation", "New convo", StageTone::fresh, {"p_3"}},
        {"won", "Won", StageTone::good, {"p_1", "p_4"}},
        {"no_show", "No show", StageTone::warn, {"p_10"}},
        {"ghosted", "Ghost", StageTone::cold, {"p_5"}},
        {"automation", "Automation", StageTone::fresh, {"p_7"}},
    };
    ASSERT_EQ(groups.size(), known.size() + 4);
    EXPECT_EQ(std::vector<GroupingShape>(groups.begin(), groups.begin() + known.size()), known);

    // Keys outside the pipeline follow it, in any order.
    std::vector<GroupingShape> unknown(groups.begin() + known.size(), groups.end());
    std::sort(unknown.begin(), unknown.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    const std::vector<GroupingShape> expectedUnknown = {
        {"", "", std::nullopt, {"p_9"}},
        {"Won", "Won", std::nullopt, {"p_8"}},
        {"custom_stage", "Custom_stage", std::nullopt, {"p_2"}},
        {"late FOLLOW\tup\nnow", "Late Follow\tUp\nNow", std::nullopt, {"p_6"}},
    };
    EXPECT_EQ(unknown, expectedUnknown);
}

TEST(InboxGrouping, IdsAreTheStoredForm) {
    EXPECT_EQ(InboxGroupings::id(InboxGrouping::recent), "Recent");
    EXPECT_EQ(InboxGroupings::id(InboxGrouping::priority), "Priority");
    EXPECT_EQ(InboxGroupings::id(InboxGrouping::stage), "Stage");
    for (auto g : InboxGroupings::kAll) EXPECT_EQ(InboxGroupings::parse(InboxGroupings::id(g)), g);
    EXPECT_FALSE(InboxGroupings::parse("stage"));
    EXPECT_FALSE(InboxGroupings::parse(""));
}

}  // namespace
}  // namespace tavik::test
