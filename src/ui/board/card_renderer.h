#pragma once
// The raster cache's painter: `renderCard` with the board store, handing the
// painted pixels to a `CardBitmap` without copying them, and the way back
// from a bitmap to a `QImage` over the same memory for drawing or upload.
#include "core/board/raster_cache.h"

#include <QImage>

#include <optional>

namespace tavik {

class BoardStore;

// Paints the request's card with `renderCard`; none when it paints nothing.
std::optional<CardBitmap> renderCardBitmap(const RasterRequest& request, BoardStore* store);

// The painter a board view gives its raster cache.
CardPainter cardPainter(BoardStore* store);

// A premultiplied ARGB32 image over the bitmap's pixels (no copy). The image
// borrows the memory: keep the bitmap alive while the image is used, or
// `copy()` it. A null bitmap gives a null image.
QImage cardImage(const CardBitmap& bitmap);

}  // namespace tavik
