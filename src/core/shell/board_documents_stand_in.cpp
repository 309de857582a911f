#include "core/shell/board_documents_stand_in.h"

#include "core/health/health_log.h"

namespace tavik {

WriteSwitchAnswer StandInBoardDocuments::setWriteEnabled(bool on) {
    writeEnabled_ = on;
    return {true, std::nullopt};
}

std::optional<std::string> StandInBoardDocuments::exportBackupData() {
    HealthLog::shared().note("boards", "Board documents are not built yet; there is no workspace backup to export.",
                             false);
    return std::nullopt;
}

std::optional<int> StandInBoardDocuments::importCanvases(const std::string&) {
    HealthLog::shared().note("boards", "Board documents are not built yet; the backup was not imported.", false);
    return std::nullopt;
}

}  // namespace tavik
