#pragma once
// The board store's picture work done with Qt: decoding thumbnails into
// QImages (downsampled inside the reader) and making JPEG thumbnails of
// media files, images through QImageReader and videos through the FFmpeg
// frame reader. Installed into the store's options at start-up.
#include "core/board/board_store.h"

class QImage;

namespace tavik {

BoardImaging qtBoardImaging();

// The QImage inside an image these adapters decoded; null when it holds none.
const QImage* boardImage(const BoardImage& image);

}  // namespace tavik
