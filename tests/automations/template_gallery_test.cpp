// What the template gallery lists for a goal and a search text.
#include "core/automations/template_gallery.h"

#include <gmock/gmock.h>

namespace tavik {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Goal = AutomationTemplate::Goal;

std::vector<std::string> titles(const std::vector<AutomationTemplate>& list) {
    std::vector<std::string> out;
    for (const auto& t : list) out.push_back(t.title);
    return out;
}

TEST(TemplateGallery, UnfilteredShowsTheTwoSections) {
    const auto sections = TemplateGallery::sections(std::nullopt, "");
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].title, "Everyday essentials");
    EXPECT_EQ(titles(sections[0].templates), titles(AutomationTemplates::lead()));
    EXPECT_EQ(sections[1].title, "Keep the conversation going");
    EXPECT_EQ(titles(sections[1].templates), titles(AutomationTemplates::rest()));
    EXPECT_FALSE(TemplateGallery::filtered(std::nullopt, ""));
    // A single space is a search like any other.
    EXPECT_TRUE(TemplateGallery::filtered(std::nullopt, " "));
}

TEST(TemplateGallery, GoalAndSearchNarrowTogether) {
    struct Case {
        std::optional<Goal> goal;
        std::string search;
        std::string title;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {Goal::qualify, "", "2 templates", {"Understand their needs", "Collect an email"}},
        {std::nullopt, "story", "2 templates", {"Story Reply to DM", "Thank a story mention"}},
        {std::nullopt, "STORY", "2 templates", {"Story Reply to DM", "Thank a story mention"}},
        // Found by their blurbs, and by the title.
        {std::nullopt, "keyword", "3 templates", {"Comment to DM", "Story Reply to DM", "Keyword to DM"}},
        // Accents and case do not matter.
        {std::nullopt, "\u00c9MAIL", "1 template", {"Collect an email"}},
        {Goal::calls, "guide", "No matching templates", {}},
        {Goal::calls, "", "1 template", {"Share your booking link"}},
        // Typed text is not trimmed.
        {std::nullopt, "mention", "1 template", {"Thank a story mention"}},
        {std::nullopt, "mention ", "No matching templates", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        const auto sections = TemplateGallery::sections(c.goal, c.search);
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_EQ(sections[0].title, c.title);
        EXPECT_THAT(titles(sections[0].templates), ElementsAreArray(c.shown));
    }
}

TEST(TemplateGallery, CountsReadAsWords) {
    EXPECT_EQ(TemplateGallery::countTitle(0), "No matching templates");
    EXPECT_EQ(TemplateGallery::countTitle(1), "1 template");
    EXPECT_EQ(TemplateGallery::countTitle(3), "3 templates");
    EXPECT_EQ(TemplateGallery::stepCount(1), "1 step");
    EXPECT_EQ(TemplateGallery::stepCount(4), "4 steps");
    EXPECT_TRUE(TemplateGallery::contains("Caf\u00e9 menu", "CAFE"));
    EXPECT_TRUE(TemplateGallery::contains("anything", ""));
    EXPECT_FALSE(TemplateGallery::contains("", "a"));
}

}  // namespace
}  // namespace tavik
