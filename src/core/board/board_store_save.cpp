#include "core/board/board_store.h"

namespace tavik {

// Placeholder until saving lands.
bool BoardStore::persistNow() { return false; }
bool BoardStore::flushPendingWrites() { return false; }
std::pair<bool, std::optional<std::string>> BoardStore::setWriteEnabled(bool on) {
    writeEnabled_ = on;
    return {true, std::nullopt};
}
std::string BoardStore::saveStateNow() const { return !writeEnabled_ ? "viewing" : (dirty_ ? "saving" : "saved"); }
void BoardStore::markDirty() { dirty_ = true; }
void BoardStore::scheduleWrite() {}
void BoardStore::emitSaveState(const std::string&) {}
void BoardStore::pruneBackups() {}

}  // namespace tavik
