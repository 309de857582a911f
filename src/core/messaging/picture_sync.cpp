#include "core/messaging/picture_sync.h"

namespace tavik {

// The store sync is not connected yet: nothing is fetched or uploaded, and a
// missing file stays missing.
std::optional<std::string> PictureSync::serverPath(std::string_view) { return std::nullopt; }
void PictureSync::want(const std::string&) {}
bool PictureSync::fetchNow(const std::string&) { return false; }
void PictureSync::uploadSoon(const std::string&) {}
void PictureSync::backfillLater(double) {}

}  // namespace tavik
