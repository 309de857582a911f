#pragma once
// A decoded picture as the image cache hands it out: the bitmap, and the size
// the picture stands for. A picture fitted to a box keeps its source's pixel
// size there, whatever size the bitmap was read at, so layouts measure the
// picture, not the thumbnail.
#include <QImage>
#include <QSize>

#include <cstddef>

namespace tavik {

struct ArtPicture {
    QImage bitmap;
    QSize size;

    // What the picture weighs in a cache: its decoded bytes.
    std::size_t cost() const {
        return static_cast<std::size_t>(bitmap.bytesPerLine()) * static_cast<std::size_t>(bitmap.height());
    }
};

}  // namespace tavik
