#include "ui/board/board_imaging.h"

#include "core/platform/media_probe.h"
#include "core/util/base64.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cmath>

namespace tavik {
namespace {

// Thumbnails of media files: longer side at most this, JPEG at this quality.
constexpr int kBoardThumbLongestSide = 1000;
constexpr int kBoardThumbJpegQuality = 82;
// Where in a video its thumbnail is taken, in seconds.
constexpr double kBoardThumbVideoSeconds = 0.12;

double boardThumbRatio(int width, int height) { return height < 1 ? 1.0 : static_cast<double>(width) / height; }

std::string boardJpegDataURL(std::string_view jpeg) { return "data:image/jpeg;base64," + base64Encode(jpeg); }

// Reads the reader's image upright, downsampled inside the reader so that its
// longer side is at most `maxPixel` (0: full size; never enlarged).
QImage boardReadImage(QImageReader& reader, int maxPixel) {
    reader.setAutoTransform(true);
    // The stored size: turning the picture upright swaps its sides, but the
    // longer one stays the longer one, so the scale is the same.
    const QSize stored = reader.size();
    const bool bounded = maxPixel > 0;
    if (bounded && stored.isValid() && std::max(stored.width(), stored.height()) > maxPixel)
        reader.setScaledSize(stored.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // A format that does not tell its size beforehand is scaled afterwards.
    if (bounded && !image.isNull() && std::max(image.width(), image.height()) > maxPixel)
        image = image.scaled(maxPixel, maxPixel, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

std::optional<BoardImage> boardDecode(const std::string& bytes, int maxPixel) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly)) return std::nullopt;
    QImageReader reader(&buffer);
    QImage image = boardReadImage(reader, maxPixel);
    if (image.isNull()) return std::nullopt;
    BoardImage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels = std::make_shared<const QImage>(std::move(image));
    return out;
}

BoardImaging::Thumb boardThumbFromImage(const std::filesystem::path& file) {
    QImageReader reader(QString::fromStdString(file.string()));
    const QImage image = boardReadImage(reader, kBoardThumbLongestSide);
    if (image.isNull()) return {std::nullopt, 1.0};
    const double ratio = boardThumbRatio(image.width(), image.height());
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "JPEG", kBoardThumbJpegQuality) || jpeg.isEmpty())
        return {std::nullopt, ratio};
    return {boardJpegDataURL(std::string_view(jpeg.constData(), static_cast<std::size_t>(jpeg.size()))), ratio};
}

BoardImaging::Thumb boardThumbFromVideo(const std::filesystem::path& file) {
    if (const auto frame = MediaProbe::frameJpegAt(file, kBoardThumbVideoSeconds, kBoardThumbLongestSide,
                                                   kBoardThumbJpegQuality / 100.0))
        return {boardJpegDataURL(frame->jpeg), boardThumbRatio(frame->width, frame->height)};
    const auto size = MediaProbe::videoSize(file);
    return {std::nullopt, size ? boardThumbRatio(size->first, size->second) : 1.0};
}

}  // namespace

BoardImaging qtBoardImaging() {
    BoardImaging imaging;
    imaging.decode = boardDecode;
    imaging.thumbFromImage = boardThumbFromImage;
    imaging.thumbFromVideo = boardThumbFromVideo;
    return imaging;
}

const QImage* boardImage(const BoardImage& image) { return static_cast<const QImage*>(image.pixels.get()); }

}  // namespace tavik
