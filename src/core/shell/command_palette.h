#pragma once
// What stands behind the command palette: its fixed list of actions (the
// rooms, business knowledge and settings), the search that filters and ranks
// them on every keystroke, and running a chosen entry. Main thread.
#include "core/shell/shell_model.h"

#include <string>
#include <vector>

namespace tavik {

class CommandPalette {
public:
    static constexpr std::size_t kMaxResults = 10;

    // The eleven actions in their fixed order, built afresh.
    static std::vector<PaletteResult> actions();

    // The query lower-cased and split at spaces and tabs. No words: every
    // action, in order. Otherwise each word must begin an action's title
    // (30), lie inside it (20) or inside its description (10); results by
    // total score, ties in the fixed order, at most ten.
    static std::vector<PaletteResult> search(const std::string& query);

    // Runs an action entry: "room:<section>" shows that world of the
    // workspace, "settings" opens settings on the profile page, "mythos"
    // opens the business knowledge page for an owner or a manager only
    // (`role` as `Actor::role()` answers). Anything else does nothing.
    static void run(const PaletteResult& result, ShellModel& shell, const std::string& role);
};

}  // namespace tavik
