#pragma once
// The shell's view of the board store: its write switch, the workspace
// backup it assembles and the import of one over the current boards.
#include "core/shell/board_documents.h"

namespace tavik {

class BoardStore;

class BoardStoreDocuments final : public BoardDocuments {
public:
    explicit BoardStoreDocuments(BoardStore& store) : store_(store) {}

    bool writeEnabled() const override;
    WriteSwitchAnswer setWriteEnabled(bool on) override;
    std::optional<std::string> exportBackupData() override;
    std::optional<int> importCanvases(const std::string& bytes) override;
    bool dirty() const override;

private:
    BoardStore& store_;
};

}  // namespace tavik
