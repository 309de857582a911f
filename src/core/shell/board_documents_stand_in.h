#pragma once
// The board documents as long as the program has no board store: the write
// switch is remembered, but there is nothing to back up and nothing to import
// into, and each attempt says so in the health log ("boards").
#include "core/shell/board_documents.h"

namespace tavik {

class StandInBoardDocuments final : public BoardDocuments {
public:
    bool writeEnabled() const override { return writeEnabled_; }
    WriteSwitchAnswer setWriteEnabled(bool on) override;
    std::optional<std::string> exportBackupData() override;
    std::optional<int> importCanvases(const std::string& bytes) override;
    bool dirty() const override { return false; }

private:
    bool writeEnabled_ = false;
};

}  // namespace tavik
