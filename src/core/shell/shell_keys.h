#pragma once
// What the window's two application-wide keys do to the shell; the view
// layer recognises the keys and calls these.
#include "core/messaging/inbox_list_timers.h"

#include <optional>
#include <string>

namespace tavik {

class DelayScheduler;
class ShellModel;

// How long the inbox gets to come to the front before it is asked to focus.
inline constexpr double kInboxFocusSearchDelay = 0.15;

// Escape: closes the top-most open overlay of the shell and answers its name
// ("palette", "compEditor", "clientEditor", "admin", "switcher", "settings",
// "mythosInterview", "beliefs", checked in that order), or none when nothing
// was open, in which case the key should pass on.
std::optional<std::string> escapePeel(ShellModel& shell);

// The inbox search shortcut (Ctrl+K, with or without other modifiers):
// closes the palette and settings, brings the workspace to the front on the
// inbox, and after 0.15 s on `scheduler` posts the focus-search notification.
void focusInboxSearch(ShellModel& shell, DelayScheduler& scheduler);

}  // namespace tavik
