#include "ui/board/card_renderer.h"

#include "ui/board/render_card.h"

#include <QColorSpace>

#include <memory>

namespace tavik {

std::optional<CardBitmap> renderCardBitmap(const RasterRequest& request, BoardStore* store) {
    auto painted = renderCard(request.node, store, request.scale, request.lifted, request.glass);
    if (!painted || painted->isNull()) return std::nullopt;
    QImage image = std::move(*painted);
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = std::move(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The bitmap keeps the painted image alive and points into its pixels:
    // the image is the only holder of its buffer, so `bits()` does not detach.
    auto owner = std::make_shared<QImage>(std::move(image));
    std::uint8_t* pixels = owner->bits();
    const int width = owner->width(), height = owner->height();
    const auto rowBytes = static_cast<std::size_t>(owner->bytesPerLine());
    CardBitmap bitmap = CardBitmap::adopt(width, height, rowBytes, std::move(owner), pixels);
    if (bitmap.isNull()) return std::nullopt;
    return bitmap;
}

CardPainter cardPainter(BoardStore* store) {
    return [store](const RasterRequest& request) { return renderCardBitmap(request, store); };
}

QImage cardImage(const CardBitmap& bitmap) {
    if (bitmap.isNull()) return {};
    QImage image(bitmap.data(), bitmap.width(), bitmap.height(), static_cast<qsizetype>(bitmap.bytesPerRow()),
                 QImage::Format_ARGB32_Premultiplied);
    // Faces are painted in sRGB.
    image.setColorSpace(QColorSpace::SRgb);
    return image;
}

}  // namespace tavik
