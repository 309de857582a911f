#include "core/board/board_store.h"

namespace tavik {

// Placeholder until thumbnails and media files land.
void BoardStore::loadThumbs() {}
std::optional<std::string> BoardStore::thumbURL(const Node&) const { return std::nullopt; }
std::optional<BoardImage> BoardStore::decodeDataURL(const std::string&, int) { return std::nullopt; }
std::optional<BoardImage> BoardStore::thumbImage(const Node&, int) { return std::nullopt; }
void BoardStore::repairThumbs() {}
std::optional<std::string> BoardStore::saveMedia(const std::filesystem::path&, const std::string&) {
    return std::nullopt;
}
std::optional<std::filesystem::path> BoardStore::mediaFileURL(const std::string&) { return std::nullopt; }
std::string BoardStore::randomMediaId() { return ""; }
bool BoardStore::validMediaId(const std::string&) { return false; }
std::map<std::string, std::string>& BoardStore::mediaIndex() { return mediaIndex_.emplace(); }
std::map<std::string, std::string>& BoardStore::nativeMediaEntries() { return nativeMediaEntries_.emplace(); }

}  // namespace tavik
