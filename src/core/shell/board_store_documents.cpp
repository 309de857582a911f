#include "core/shell/board_store_documents.h"

#include "core/board/board_store.h"

namespace tavik {

bool BoardStoreDocuments::writeEnabled() const { return store_.writeEnabled(); }

WriteSwitchAnswer BoardStoreDocuments::setWriteEnabled(bool on) {
    auto [ok, reason] = store_.setWriteEnabled(on);
    return {ok, reason};
}

std::optional<std::string> BoardStoreDocuments::exportBackupData() { return store_.exportBackupData(); }

std::optional<int> BoardStoreDocuments::importCanvases(const std::string& bytes) {
    return store_.importCanvases(bytes);
}

bool BoardStoreDocuments::dirty() const { return store_.dirty(); }

}  // namespace tavik
