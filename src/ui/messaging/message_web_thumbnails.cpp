#include "ui/messaging/message_web_thumbnails.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tavik {

std::shared_ptr<const WebPreviewImage> MessageWebThumbnails::make(std::string_view bytes, int maxSide) {
    if (bytes.empty() || maxSide <= 0) return nullptr;
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setDecideFormatFromContent(true);

    // The declared size decides before any pixel is decoded.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.isEmpty()) return nullptr;
    if (declared.width() > kMaxSide || declared.height() > kMaxSide ||
        qint64(declared.width()) * declared.height() > kMaxPixels)
        return nullptr;

    const int longer = std::max(declared.width(), declared.height());
    if (longer > maxSide) {
        const double scale = double(maxSide) / longer;
        reader.setScaledSize(QSize(std::max(1, int(std::lround(declared.width() * scale))),
                                   std::max(1, int(std::lround(declared.height() * scale)))));
    }
    QImage image = reader.read();
    if (image.isNull()) return nullptr;
    // Readers that cannot scale while decoding hand back the full picture.
    if (std::max(image.width(), image.height()) > maxSide)
        image = image.scaled(maxSide, maxSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return nullptr;

    auto out = std::make_shared<WebPreviewImage>();
    out->width = image.width();
    out->height = image.height();
    out->pixels.resize(std::size_t(out->width) * out->height);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(out->pixels.data() + std::size_t(y) * out->width, image.constScanLine(y),
                    std::size_t(out->width) * sizeof(std::uint32_t));
    return out;
}

void MessageWebThumbnails::install() { MessageWebHooks::installThumbnailer(&MessageWebThumbnails::make); }

QImage MessageWebThumbnails::view(const std::shared_ptr<const WebPreviewImage>& image) {
    if (!image || image->width <= 0 || image->height <= 0) return {};
    return QImage(reinterpret_cast<const uchar*>(image->pixels.data()), image->width, image->height,
                  image->width * int(sizeof(std::uint32_t)), QImage::Format_ARGB32_Premultiplied);
}

}  // namespace tavik
