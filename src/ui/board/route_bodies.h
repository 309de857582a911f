#pragma once
// The bodies of the step kinds that route a conversation rather than send
// content (handoff, notify, webhook, goto), and three small helpers the step
// painters share: link art thumbnails, the Instagram logo and the percentage
// text of delivery figures.
//
// Everything here may run on the raster queue and on the main thread at once:
// the art cache sits behind its own lock, and the logo is made exactly once.
#include "core/board/board_model.h"
#include "core/board/step_card_hits.h"

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class BoardStore;
class Pen;

// Paints the panels of a handoff, notify, webhook or goto step below the card
// header and answers their clickable regions in card points ("open" per panel,
// "notify:via:<channel>" per channel segment). Any other kind paints nothing
// and answers no regions. Avatars are read through `store`'s folders; without
// a store they are drawn as tinted discs.
std::vector<CardHit> paintRouteBody(Pen& pen, const Node& node, const std::string& kind,
                                    const BoardStore* store = nullptr);

// A thumbnail of a local picture whose longer side is at most `maxPixel`
// pixels, orientation applied; cached per file and size for the process.
// Only files inside the store's media folder or the workspace's link-art,
// avatar and Instagram media folders are read (a relative path is taken from
// the workspace folder); anything else, a missing file or one that does not
// decode gives none, and a none is not cached.
std::optional<QImage> linkArtImage(const std::filesystem::path& path, int maxPixel, const BoardStore* store);

// The Instagram logo from the program's resources, made once on first use.
const QImage* instagramLogo();

// `count` as a percentage of `total` in `format`, or "—" when `total` is not
// positive. The format holds one "%.Nf" conversion (N from 0 to 9) and may
// hold "%%"; any other format is not trusted and "%.0f%%" is used instead.
std::string percentLabel(long long count, long long total, const std::string& format);

}  // namespace tavik
