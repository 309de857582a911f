#include "core/shell/shell_keys.h"
#include "core/shell/shell_model.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using tavik::escapePeel;
using tavik::Observed;
using tavik::ShellModel;

TEST(ShellKeys, EscapeClosesOneOverlayAtATimeTopFirst) {
    tavik::MainThread::drain();
    // At most one full-window world is up at a time, so each is peeled in
    // turn under the overlays that can sit with it.
    const struct {
        Observed<bool> ShellModel::*world;
        const char* name;
    } worlds[] = {
        {&ShellModel::adminOpen, "admin"},
        {&ShellModel::settingsOpen, "settings"},
        {&ShellModel::mythosInterviewOpen, "mythosInterview"},
        {&ShellModel::beliefsOpen, "beliefs"},
    };
    for (const auto& w : worlds) {
        ShellModel shell;
        int closeSettingsCalls = 0;
        shell.onCloseSettings = [&] {
            ++closeSettingsCalls;
            shell.setSettingsOpen(false);
        };
        for (auto* flag : {&shell.paletteOpen, &shell.compEditorOpen, &shell.clientEditorOpen, &shell.switcherOpen,
                           &(shell.*w.world)}) {
            flag->set(true);
        }
        std::vector<std::string> peeled;
        while (auto name = escapePeel(shell)) peeled.push_back(*name);
        std::vector<std::string> expected{"palette", "compEditor", "clientEditor", "switcher"};
        expected.insert(w.world == &ShellModel::adminOpen ? expected.begin() + 3 : expected.end(), w.name);
        EXPECT_EQ(peeled, expected);
        EXPECT_EQ(closeSettingsCalls, w.world == &ShellModel::settingsOpen ? 1 : 0) << w.name;
        EXPECT_FALSE(shell.worldOwnsWindow());
        EXPECT_FALSE(escapePeel(shell)) << "nothing open: the key passes on";
    }
}

TEST(ShellKeys, InboxSearchShortcutShowsTheInboxThenAsksForFocus) {
    tavik::test::TempHome home;
    tavik::MainThread::drain();
    tavik::ManualDelayScheduler scheduler;
    ShellModel shell("team");
    shell.paletteOpen.set(true);
    shell.settingsOpen.set(true);
    shell.askOpen.set(true);
    int focusPosts = 0;
    auto watch = tavik::NotificationCenter::defaultCenter().addObserver(
        "tavik.inbox.focusSearch", [&](const tavik::NotificationCenter::UserInfo& info) {
            EXPECT_TRUE(info.empty());
            ++focusPosts;
        });

    tavik::focusInboxSearch(shell, scheduler);
    tavik::MainThread::drain();
    EXPECT_EQ(shell.osSection.get(), "inbox");
    EXPECT_FALSE(shell.paletteOpen.get());
    EXPECT_FALSE(shell.settingsOpen.get());
    EXPECT_FALSE(shell.askOpen.get());
    scheduler.advance(0.14);
    EXPECT_EQ(focusPosts, 0);
    scheduler.advance(0.01);
    EXPECT_EQ(focusPosts, 1);
}
