#include "core/shell/command_palette.h"
#include "core/util/main_thread.h"

#include <gtest/gtest.h>

#include <optional>

using tavik::CommandPalette;
using tavik::PaletteKind;
using tavik::PaletteResult;
using tavik::SettingsSection;
using tavik::ShellModel;

namespace {

std::vector<std::string> paletteTitles(const std::string& query) {
    std::vector<std::string> titles;
    for (const auto& result : CommandPalette::search(query)) titles.push_back(result.title);
    return titles;
}

const std::vector<std::string> kAllPaletteTitles = {
    "Inbox",     "Leads", "Automations", "Calendar",           "Payments", "Links",
    "Analytics", "Team",  "Ask Tavik",   "Business knowledge", "Settings"};

PaletteResult paletteEntry(const std::string& action) {
    for (auto& result : CommandPalette::actions()) {
        if (result.action == action) return result;
    }
    ADD_FAILURE() << "no palette action " << action;
    return {};
}

}  // namespace

TEST(CommandPalette, ActionsAreTheElevenFixedEntries) {
    const auto actions = CommandPalette::actions();
    ASSERT_EQ(actions.size(), 11u);
    const auto& settings = actions.back();
    EXPECT_EQ(settings.id, "action:settings");
    EXPECT_EQ(settings.kind, PaletteKind::action);
    EXPECT_EQ(settings.sub, "profile \u00b7 team \u00b7 connections");
    EXPECT_EQ(settings.snippet, "");
    EXPECT_FALSE(settings.canvasId || settings.nodeId);
    EXPECT_EQ(actions[1].id, "action:room:pipeline");
    EXPECT_EQ(actions[1].title, "Leads");
}

TEST(CommandPalette, SearchFiltersAndRanks) {
    const struct {
        std::string query;
        std::vector<std::string> titles;
    } cases[] = {
        {"", kAllPaletteTitles},
        {" \t  ", kAllPaletteTitles},
        {"le", {"Leads", "Calendar", "Business knowledge", "Automations", "Settings"}},
        {"a",
         {"Automations", "Analytics", "Ask Tavik", "Leads", "Calendar", "Payments", "Team", "Inbox", "Links",
          "Business knowledge"}},
        {"team", {"Team", "Settings"}},
        {"in box", {"Inbox"}},
        {"INBOX", {"Inbox"}},
        {"\tinbox  ", {"Inbox"}},
        {"inbox zebra", {}},
        {"in\nbox", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(paletteTitles(c.query), c.titles) << "query \"" << c.query << "\"";
}

TEST(CommandPalette, RunOpensRoomsAndSettingsByRole) {
    tavik::MainThread::drain();
    ShellModel shell("inbox");
    std::vector<SettingsSection> opened;
    shell.onOpenSettings = [&](SettingsSection section) { opened.push_back(section); };

    for (const char* role : {"setter", "closer", "both", "", "Owner"}) {
        CommandPalette::run(paletteEntry("mythos"), shell, role);
    }
    EXPECT_TRUE(opened.empty()) << "business knowledge is for the owner and managers";
    CommandPalette::run(paletteEntry("mythos"), shell, "manager");
    CommandPalette::run(paletteEntry("mythos"), shell, "owner");
    CommandPalette::run(paletteEntry("settings"), shell, "setter");
    EXPECT_EQ(opened, (std::vector<SettingsSection>{SettingsSection::mythos, SettingsSection::mythos,
                                                    SettingsSection::profile}));

    shell.adminOpen.set(true);
    CommandPalette::run(paletteEntry("room:team"), shell, "setter");
    EXPECT_EQ(shell.osSection.get(), "team");
    EXPECT_FALSE(shell.adminOpen.get()) << "the workspace comes to the front";

    // Entries that are not runnable actions do nothing.
    PaletteResult board = paletteEntry("room:calendar");
    board.kind = PaletteKind::board;
    PaletteResult silent = paletteEntry("room:calendar");
    silent.action.reset();
    PaletteResult unknown = paletteEntry("room:calendar");
    unknown.action = "calendar";
    for (const auto& result : {board, silent, unknown}) CommandPalette::run(result, shell, "owner");
    EXPECT_EQ(shell.osSection.get(), "team");
    EXPECT_EQ(opened.size(), 3u);
}
