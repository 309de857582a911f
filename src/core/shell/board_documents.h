#pragma once
// What the shell asks of the board document store: its write switch, the
// workspace backup it assembles, and the import of such a backup over the
// current boards. `BoardStoreDocuments` answers it from the board store;
// tests answer it with scripted documents.
#include <optional>
#include <string>

namespace tavik {

struct WriteSwitchAnswer {
    bool accepted = false;
    // Why a change was refused, when the store says.
    std::optional<std::string> reason;
};

class BoardDocuments {
public:
    virtual ~BoardDocuments() = default;

    // Boards are saved only while this is on.
    virtual bool writeEnabled() const = 0;
    virtual WriteSwitchAnswer setWriteEnabled(bool on) = 0;
    // The backup document as pretty-printed JSON bytes, or nothing when it
    // cannot be assembled.
    virtual std::optional<std::string> exportBackupData() = 0;
    // Replaces the boards from a backup file's bytes and saves them; the
    // number of boards, or nothing when the bytes are not a backup.
    virtual std::optional<int> importCanvases(const std::string& bytes) = 0;
    // A save is pending.
    virtual bool dirty() const = 0;
};

}  // namespace tavik
