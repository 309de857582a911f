#include "core/board/board_store.h"

namespace tavik {

// Placeholder until the workspace backup lands.
std::optional<std::string> BoardStore::exportBackupData() { return std::nullopt; }
std::optional<int> BoardStore::importCanvases(const std::string&) { return std::nullopt; }

}  // namespace tavik
