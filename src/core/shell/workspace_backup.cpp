#include "core/shell/workspace_backup.h"

#include "core/platform/atomic_file.h"
#include "core/platform/system_log.h"

#include <cmath>
#include <ctime>

namespace tavik {

namespace {

constexpr const char* kBackupExportFailed = "Export failed";
constexpr const char* kBackupImportFailed = "Import failed";

}  // namespace

WorkspaceBackup::WorkspaceBackup(BoardDocuments& boards, BackupDialogs& dialogs, const Clock& clock, Console console)
    : boards_(boards), dialogs_(dialogs), clock_(clock), console_(std::move(console)) {
    if (!console_) console_ = [](std::string_view line) { systemLog(line); };
}

bool WorkspaceBackup::attemptWrite(bool on) {
    auto answer = boards_.setWriteEnabled(on);
    // Turning saving off never warns, whatever the store says about it.
    if (on && !answer.accepted) {
        dialogs_.warn("Can't enable writing", answer.reason.value_or("Refused."));
        return false;
    }
    return boards_.writeEnabled();
}

WorkspaceBackup::Outcome WorkspaceBackup::exportBackup() {
    auto bytes = boards_.exportBackupData();
    if (!bytes) {
        dialogs_.warn(kBackupExportFailed, "Couldn't assemble the workspace backup.");
        return Outcome::failed;
    }
    auto path = dialogs_.chooseSaveLocation("Export workspace backup", backupFileName());
    if (!path) return Outcome::cancelled;
    if (auto error = writeFileAtomically(*path, *bytes); !error.empty()) {
        dialogs_.warn(kBackupExportFailed, error);
        return Outcome::failed;
    }
    return Outcome::completed;
}

WorkspaceBackup::Outcome WorkspaceBackup::importBackup() {
    if (!boards_.writeEnabled()) {
        dialogs_.warn("Import arrives with the Settings tab",
                      "Importing a backup overwrites your boards, so it needs write access \u2014 which returns "
                      "inside the Settings tab in a later build. For now the app stays read-only, and your boards "
                      "keep saving through the web Tavik.");
        return Outcome::failed;
    }
    auto path = dialogs_.chooseFileToOpen("Import a backup");
    if (!path) return Outcome::cancelled;
    // A file that cannot be read is said so: ending silently would look as if
    // the import had never been asked for.
    auto bytes = readFile(*path);
    if (!bytes) {
        dialogs_.warn(kBackupImportFailed, "The file \u201c" + path->filename().string() +
                                               "\u201d couldn't be read, so nothing was imported.");
        return Outcome::failed;
    }
    if (!dialogs_.confirm("Replace your boards with this backup?",
                          "This overwrites the current boards in memory and \u2014 because Write is on \u2014 persists "
                          "to canvases.json (a one-time timestamped backup is taken first). This can't be undone.",
                          "Import & Overwrite", "Cancel")) {
        return Outcome::cancelled;
    }
    auto count = boards_.importCanvases(*bytes);
    if (!count) {
        dialogs_.warn(kBackupImportFailed, "That file isn't a recognizable Tavik backup.");
        return Outcome::failed;
    }
    console_("tavik.native: imported " + std::to_string(*count) + " boards");
    return Outcome::completed;
}

std::string WorkspaceBackup::dateSlug() const {
    auto seconds = static_cast<std::time_t>(std::floor(clock_.now()));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string WorkspaceBackup::backupFileName() const { return "Tavik-backup-" + dateSlug() + ".json"; }

}  // namespace tavik
