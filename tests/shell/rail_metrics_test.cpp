#include "core/shell/rail_metrics.h"
#include "core/platform/preferences.h"
#include "core/team/os_world.h"
#include "support/temp_home.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace tavik;

namespace {

RoomSection railEntry(std::string id, std::string title) {
    RoomSection s;
    s.id = std::move(id);
    s.title = std::move(title);
    return s;
}

}  // namespace

TEST(RailMetricsTest, RhythmByContentHeightAndFullScreen) {
    struct Row {
        double height;
        bool fullScreen;
        bool compact;
        double headerTop, headerBottom, toggleBottom, rowHeight, spacing, padding;
    };
    const Row rows[] = {
        {799, false, true, 34, 12, 8, 40, 2, 6},
        {800, false, false, 50, 22, 18, 48, 6, 12},
        {1400, false, false, 50, 22, 18, 48, 6, 12},
        // Full screen has no title bar: 22 whatever the height.
        {799, true, true, 22, 12, 8, 40, 2, 6},
        {1400, true, false, 22, 22, 18, 48, 6, 12},
        {0, false, true, 34, 12, 8, 40, 2, 6},
    };
    for (const auto& r : rows) {
        const auto m = RailMetrics::forHeight(r.height, r.fullScreen);
        SCOPED_TRACE(testing::Message() << r.height << (r.fullScreen ? " full screen" : ""));
        EXPECT_EQ(m.compact, r.compact);
        EXPECT_EQ(m.headerTop, r.headerTop);
        EXPECT_EQ(m.headerBottom, r.headerBottom);
        EXPECT_EQ(m.toggleBottom, r.toggleBottom);
        EXPECT_EQ(m.rowHeight, r.rowHeight);
        EXPECT_EQ(m.tabSpacing, r.spacing);
        EXPECT_EQ(m.tabsPadding, r.padding);
        EXPECT_EQ(m.separatorPadding, r.padding);
    }
    EXPECT_EQ(RailMetrics::width(true), 224);
    EXPECT_EQ(RailMetrics::width(false), 104);
    EXPECT_EQ(RailMetrics::askSeparatorWidth(true), 148);
    EXPECT_EQ(RailMetrics::askSeparatorWidth(false), 32);
}

TEST(RailMetricsTest, CountShowsAsPillOrDotFromOne) {
    struct Row {
        std::optional<int> count;
        RailCountMark expanded, collapsed;
    };
    const Row rows[] = {
        {std::nullopt, RailCountMark::none, RailCountMark::none},
        {0, RailCountMark::none, RailCountMark::none},
        {-2, RailCountMark::none, RailCountMark::none},
        {1, RailCountMark::pill, RailCountMark::dot},
        {3, RailCountMark::pill, RailCountMark::dot},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(railCountMark(r.count, true), r.expanded) << r.count.value_or(-99);
        EXPECT_EQ(railCountMark(r.count, false), r.collapsed) << r.count.value_or(-99);
    }
}

TEST(RailTabsTest, StandaloneEntriesFollowTheSections) {
    auto ids = [](const std::vector<RoomSection>& tabs) {
        std::vector<std::string> out;
        for (const auto& t : tabs) out.push_back(t.id);
        return out;
    };
    EXPECT_EQ(ids(railTabs({railEntry("inbox", "Inbox"), railEntry("team", "Team")}, {railEntry("ask", "Ask Tavik")})),
              (std::vector<std::string>{"inbox", "team", "ask"}));
    EXPECT_EQ(ids(railTabs({railEntry("inbox", "Inbox")}, {})), (std::vector<std::string>{"inbox"}));
    EXPECT_EQ(ids(railTabs({}, {railEntry("ask", "Ask Tavik")})), (std::vector<std::string>{"ask"}));
}

TEST(RailTabsTest, ATabWithAnActionRunsItAndKeepsTheSelection) {
    std::string selection = "inbox";
    int ran = 0;
    RoomSection plain = railEntry("team", "Team");
    RoomSection acting = railEntry("ask", "Ask Tavik");
    acting.action = [&] { ++ran; };

    EXPECT_FALSE(chooseRailTab(acting, selection));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(selection, "inbox");

    EXPECT_TRUE(chooseRailTab(plain, selection));
    EXPECT_EQ(selection, "team");
    EXPECT_EQ(ran, 1);
}

TEST(RailExpansionTest, OnlyAStoredBooleanCounts) {
    test::TempHome home;
    Preferences prefs("tavik.rail.test");
    EXPECT_TRUE(RailExpansion::stored(prefs));  // first launch: expanded

    ASSERT_TRUE(RailExpansion::store(prefs, false));
    EXPECT_FALSE(RailExpansion::stored(prefs));
    // What was stored survives a fresh read of the domain.
    EXPECT_FALSE(RailExpansion::stored(Preferences("tavik.rail.test")));

    for (const auto& odd :
         {nlohmann::json("false"), nlohmann::json(0), nlohmann::json(nullptr), nlohmann::json::array()}) {
        prefs.set(RailExpansion::kKey, odd);
        EXPECT_TRUE(RailExpansion::stored(prefs)) << odd.dump();
    }
    ASSERT_TRUE(RailExpansion::store(prefs, true));
    EXPECT_TRUE(RailExpansion::stored(prefs));
}

TEST(RailLaunchSectionsTest, OfferedWorldsThenTheAssistant) {
    const auto worlds = OSWorld::forRole("setter", false);
    const auto sections = railLaunchSections(worlds);
    ASSERT_EQ(sections.size(), worlds.size() + 1);
    for (size_t i = 0; i < worlds.size(); ++i) {
        EXPECT_EQ(sections[i].id, worlds[i].rawValue());
        EXPECT_EQ(sections[i].title, worlds[i].title());
        EXPECT_EQ(sections[i].glyph, std::string(worlds[i].glyph()));
        EXPECT_FALSE(sections[i].count);
        EXPECT_FALSE(sections[i].action);
    }
    EXPECT_EQ(sections.back().id, "ask");
    EXPECT_EQ(sections.back().title, "Ask Tavik");
    EXPECT_EQ(sections.back().glyph, "circle.hexagonpath");
    // A setter is not offered automations.
    for (const auto& s : sections) EXPECT_NE(s.id, "automations");
}
