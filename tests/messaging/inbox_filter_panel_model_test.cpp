// What the filter panel and the bulk bar list, and what their controls do to
// the filter, without a display.
#include "core/messaging/inbox_filter_panel_model.h"
#include "core/team/team_member.h"

#include <gtest/gtest.h>

namespace tavik {
namespace {

using Panel = InboxFilterPanelModel;

TEST(InboxFilterPanelModel, QuickConditionsAndAssigneeChoice) {
    InboxFilter filter;
    filter = Panel::flip(filter, Panel::Quick::quiet3);
    EXPECT_EQ(filter.quietDays, 3);
    filter.quietDays = 7;
    EXPECT_TRUE(Panel::quick(Panel::Quick::quiet3, filter, {}).on);
    EXPECT_FALSE(Panel::flip(filter, Panel::Quick::quiet3).quietDays.has_value());
    filter = Panel::flip(Panel::flip(filter, Panel::Quick::unread), Panel::Quick::cooling);
    EXPECT_TRUE(filter.unreadOnly && filter.coolingOnly);
    EXPECT_FALSE(Panel::flip(filter, Panel::Quick::unread).unreadOnly);

    filter = Panel::chooseAssignee({}, "team_2");
    EXPECT_EQ(filter.assignee, "team_2");
    filter = Panel::chooseAssignee(filter, InboxFilter::kUnassigned);  // switches to nobody
    EXPECT_EQ(filter.assignee, InboxFilter::kUnassigned);
    EXPECT_FALSE(Panel::chooseAssignee(filter, InboxFilter::kUnassigned).assignee.has_value());

    // Toggling the same stage twice leaves the stages as they were.
    InboxFilter staged = Panel::toggleStage(Panel::toggleStage({}, "won"), "lost");
    EXPECT_EQ(Panel::toggleStage(Panel::toggleStage(staged, "qualified"), "qualified").stages, staged.stages);
}

TEST(InboxFilterPanelModel, ListsCountFromTheFacets) {
    InboxFacets facets;
    facets.stage = {{"won", 4}};
    facets.assignee = {{"team_1", 2}};
    facets.unassigned = 5;
    facets.tag = {{"tag_hot", 9}};
    InboxFilter filter;
    filter.stages = {"spam"};
    const auto stages = Panel::stages(filter, facets);
    ASSERT_EQ(stages.size(), 13u);
    EXPECT_EQ(stages.front().key, "new_conversation");
    EXPECT_EQ(stages.back().key, "automation");
    for (const FilterRowSpec& row : stages) {
        EXPECT_EQ(row.count, row.key == "won" ? 4 : 0) << row.key;
        EXPECT_EQ(row.on, row.key == "spam");
        EXPECT_EQ(row.tone, StageStyle::tone(row.key));
    }
    EXPECT_TRUE(Panel::assignees({}, filter, facets).empty());
    TeamMember mia;
    mia.id = "team_1";
    mia.name = "Mia";
    const auto people = Panel::assignees({mia}, filter, facets);
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people[0].label, "Nobody");
    EXPECT_EQ(people[0].count, 5);
    EXPECT_EQ(people[1].count, 2);
    const auto tags = Panel::tags({{"tag_hot", "Hot"}, {"tag_cold", "Cold"}}, filter, facets);
    EXPECT_EQ(tags[0].count, 9);
    EXPECT_EQ(tags[1].count, 0);
    EXPECT_EQ(Panel::countLine(12, 40), "12 of 40");
}

TEST(InboxFilterPanelModel, ViewsSaveAndButtonTexts) {
    std::vector<InboxPreset> views(3);
    views[0].id = "a";
    views[1].id = "b";
    views[2].id = "c";
    EXPECT_EQ(Panel::chosenView(views, [](const InboxPreset& v) { return v.id != "a"; }), "b");
    EXPECT_EQ(Panel::chosenView(views, [](const InboxPreset&) { return false; }), std::nullopt);
    InboxFilter on;
    on.unreadOnly = true;
    EXPECT_TRUE(Panel::offersSave(on, false));
    EXPECT_FALSE(Panel::offersSave(on, true));
    EXPECT_FALSE(Panel::offersSave({}, false));
    for (const auto& [count, text] : std::vector<std::pair<int, std::string>>{
             {-1, "Filter the list"}, {0, "Filter the list"}, {1, "1 filter on"}, {3, "3 filters on"}})
        EXPECT_EQ(Panel::buttonTooltip(count), text);
}

TEST(InboxBulkBarModel, MenusPickerMatchingAndReturn) {
    EXPECT_EQ(InboxBulkBarModel::countText(1), "1 selected");
    const auto stages = InboxBulkBarModel::stageItems();
    ASSERT_EQ(stages.size(), 13u);
    EXPECT_EQ(stages.front().second, "New convo");
    EXPECT_EQ(stages.back().second, "Automation");
    EXPECT_EQ(InboxBulkBarModel::setterItems({}),
              (std::vector<InboxBulkBarModel::SetterItem>{{"Unassign setter", std::nullopt}}));
    TeamMember mia;
    mia.id = "team_1";
    mia.name = "Mia";
    EXPECT_EQ(InboxBulkBarModel::setterItems({mia}),
              (std::vector<InboxBulkBarModel::SetterItem>{{"Mia", "team_1"}, {}, {"Unassign setter", std::nullopt}}));

    const std::vector<TagRecord> catalogue = {{"t1", "Café"}, {"t2", "hot lead"}, {"t3", "Warm"}};
    struct Case {
        std::string query;
        std::vector<std::string> ids;
    };
    for (const Case& c : std::vector<Case>{
             {"", {"t1", "t2", "t3"}}, {"cafe", {"t1"}}, {"  WARM ", {"t3"}}, {"zzz", {}}, {"lead", {"t2"}}}) {
        std::vector<std::string> ids;
        for (const TagRecord& tag : InboxBulkBarModel::pickerMatches(catalogue, c.query)) ids.push_back(tag.id);
        EXPECT_EQ(ids, c.ids) << c.query;
    }
    EXPECT_EQ(InboxBulkBarModel::submitted("  word  "), "word");
    EXPECT_EQ(InboxBulkBarModel::submitted(" \t "), std::nullopt);
}

}  // namespace
}  // namespace tavik
