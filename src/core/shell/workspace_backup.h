#pragma once
// The three services the window reaches through the shell model's write,
// export and import callbacks: turning board saving on or off, writing a
// workspace backup to a JSON file the user chooses, and importing such a file
// over the current boards after a confirmation. Every failure ends in one
// warning alert and leaves the boards as they were; a cancelled panel or
// confirmation ends silently.
//
// Main thread only.
#include "core/shell/backup_dialogs.h"
#include "core/shell/board_documents.h"
#include "core/util/clock.h"

#include <functional>
#include <string>
#include <string_view>

namespace tavik {

class WorkspaceBackup {
public:
    enum class Outcome { completed, cancelled, failed };
    using Console = std::function<void(std::string_view line)>;

    // `console` takes the line an import writes; the system log by default.
    WorkspaceBackup(BoardDocuments& boards, BackupDialogs& dialogs, const Clock& clock = Clock::system(),
                    Console console = {});

    // Asks the board store to switch saving on or off and answers what the
    // shell's write flag should show. A refused switch-on warns.
    bool attemptWrite(bool on);

    // The backup is assembled before the save panel opens, so the file holds
    // the boards as they were when the user chose Export.
    Outcome exportBackup();
    Outcome importBackup();

    // Today's date in the local time zone, "yyyy-MM-dd".
    std::string dateSlug() const;
    // "Tavik-backup-<date>.json".
    std::string backupFileName() const;

private:
    BoardDocuments& boards_;
    BackupDialogs& dialogs_;
    const Clock& clock_;
    Console console_;
};

}  // namespace tavik
