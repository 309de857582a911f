#include "core/shell/shell_keys.h"
#include "core/shell/shell_model.h"
#include "core/util/delay_scheduler.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>

using tavik::escapePeel;
using tavik::ShellModel;

TEST(ShellKeys, EscapeClosesOneOverlayAtATimeTopFirst) {
    tavik::MainThread::drain();
    ShellModel shell;
    int closeSettingsCalls = 0;
    shell.onCloseSettings = [&] {
        ++closeSettingsCalls;
        shell.setSettingsOpen(false);
    };
    for (auto* flag : {&shell.paletteOpen, &shell.compEditorOpen, &shell.clientEditorOpen, &shell.adminOpen,
                       &shell.switcherOpen, &shell.settingsOpen, &shell.mythosInterviewOpen, &shell.beliefsOpen}) {
        flag->set(true);
    }
    std::vector<std::string> peeled;
    while (auto name = escapePeel(shell)) peeled.push_back(*name);
    EXPECT_EQ(peeled, (std::vector<std::string>{"palette", "compEditor", "clientEditor", "admin", "switcher",
                                                "settings", "mythosInterview", "beliefs"}));
    EXPECT_EQ(closeSettingsCalls, 1);
    EXPECT_FALSE(shell.worldOwnsWindow());
    EXPECT_FALSE(escapePeel(shell)) << "nothing open: the key passes on";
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
