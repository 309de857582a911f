// The header lines' rules: the reply-window countdown at its boundaries,
// the once-per-key action of a shown tab, the typed handle and the handle
// as shown.
#include "core/shell/panel_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

TEST(PanelLinesTest, TheReplyWindowCountsMinutesThenHoursThenCloses) {
    const double end = 2'000'000.0;
    const struct {
        double left;
        bool open;
        std::string text;
    } cases[] = {
        {86'399, true, "23 hours left to reply"},
        {3'600, true, "1 hours left to reply"},
        {3'599, true, "59 minutes left to reply"},
        {120, true, "2 minutes left to reply"},
        {119, true, "1 minutes left to reply"},
        {30, true, "1 minutes left to reply"},
        {0, false, "The 24-hour reply window has closed"},
        {-500, false, "The 24-hour reply window has closed"},
    };
    for (const auto& c : cases) {
        const auto line = replyWindowLine(end, end - c.left);
        EXPECT_EQ(line.open, c.open) << c.left;
        EXPECT_EQ(line.text, c.text) << c.left;
    }
}

TEST(PanelLinesTest, WhenShownRunsOncePerNewKeyWhileReleased) {
    WhenShownRule rule;
    const struct {
        std::string id;
        std::optional<bool> released;
        bool runs;
    } steps[] = {
        {"p1|4", std::nullopt, true},                        // first appearance, outside rooms
        {"p1|4", true, false},                               // same key: absent counts as released
        {"p1|4", false, false},                              // hidden: runs nothing
        {"p1|5", false, false},                              // a new id while hidden: still nothing
        {"p1|5", true, true},                                // released again: once
        {"p1|5", true, false},        {"p2|5", true, true},  // a new id while released
    };
    for (const auto& s : steps) EXPECT_EQ(rule.update(s.id, s.released), s.runs) << s.id;
    EXPECT_EQ(WhenShownRule::key("p1|4", std::nullopt), "p1|4|v");
    EXPECT_EQ(WhenShownRule::key("p1|4", false), "p1|4|h");
}

TEST(PanelLinesTest, ABlankHandleIsIgnoredAndAnyOtherIsHandedOverAsTyped) {
    EXPECT_EQ(handleToSubmit(""), std::nullopt);
    EXPECT_EQ(handleToSubmit("  \t "), std::nullopt);
    EXPECT_EQ(handleToSubmit("@maya "), "@maya ");
}

TEST(PanelLinesTest, TheShownHandleHasExactlyOneAtSignInFront) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"@@maya@", "@maya"}, {"maya", "@maya"}, {"@maya", "@maya"}, {"ma@ya", "@ma@ya"}};
    for (const auto& [stored, shown] : cases) EXPECT_EQ(shownHandle(stored), shown) << stored;
}

}  // namespace
}  // namespace tavik
