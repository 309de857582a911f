#pragma once
// One board card's face as a bitmap: the card plus a transparent margin for
// its shadows, painted by the painter of the card's type. Runs on any thread
// (the raster queue and the board snapshot on the main thread); each call
// owns its image and pen.
#include "core/board/board_model.h"

#include <QImage>

#include <optional>

namespace tavik {

class BoardStore;

// Points of transparent margin around the card on every side.
inline constexpr double kCardMargin = 34;

// The face at `rasterScale` pixels per point, premultiplied ARGB at 72 dots
// per inch (one font point per card point). None for a card without a
// positive width and height or an invalid scale. A type without a painter
// gives a fully transparent image of the full size.
std::optional<QImage> renderCard(const Node& node, BoardStore* store, double rasterScale, bool lifted, bool glass);

}  // namespace tavik
