#include "core/shell/shell_keys.h"

#include "core/shell/shell_model.h"
#include "core/util/delay_scheduler.h"
#include "core/util/notification_center.h"

namespace tavik {

std::optional<std::string> escapePeel(ShellModel& shell) {
    const auto closeFlag = [](Observed<bool>& flag) { return [&flag] { flag.set(false); }; };
    const struct {
        const Observed<bool>& open;
        std::function<void()> close;
        const char* name;
    } layers[] = {
        {shell.paletteOpen, closeFlag(shell.paletteOpen), "palette"},
        {shell.compEditorOpen, closeFlag(shell.compEditorOpen), "compEditor"},
        {shell.clientEditorOpen, closeFlag(shell.clientEditorOpen), "clientEditor"},
        {shell.adminOpen, [&shell] { shell.setAdminOpen(false); }, "admin"},
        {shell.switcherOpen, closeFlag(shell.switcherOpen), "switcher"},
        {shell.settingsOpen, [&shell] { shell.onCloseSettings(); }, "settings"},
        {shell.mythosInterviewOpen, [&shell] { shell.setMythosInterviewOpen(false); }, "mythosInterview"},
        {shell.beliefsOpen, [&shell] { shell.setBeliefsOpen(false); }, "beliefs"},
    };
    for (const auto& layer : layers) {
        if (!layer.open.get()) continue;
        layer.close();
        return layer.name;
    }
    return std::nullopt;
}

void focusInboxSearch(ShellModel& shell, DelayScheduler& scheduler) {
    shell.paletteOpen.set(false);
    shell.osSection.set("inbox");
    shell.raiseWorld(ShellModel::World::os);
    shell.setSettingsOpen(false);
    scheduler.after(kInboxFocusSearchDelay,
                    [] { NotificationCenter::defaultCenter().post(kInboxFocusSearchNotification); });
}

}  // namespace tavik
