#include "ui/design/background_ink.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

// A unit coordinate as a pixel bound, truncated toward zero and held to
// [0, size]; what is not a number counts as 0.
int inkPixelBound(double unit, int size) {
    if (!(unit > 0)) return 0;
    const double pixels = unit * size;
    return pixels >= size ? size : static_cast<int>(pixels);
}

}  // namespace

BackgroundInk::Reading BackgroundInk::read(const QImage& image, const QRectF& region) {
    if (image.isNull() || image.width() < 1 || image.height() < 1) return {};

    // Premultiplied and drawn without colour management: the values are the
    // stored sRGB bytes, and transparent parts count as black.
    QImage bitmap(kWidth, kHeight, QImage::Format_RGBA8888_Premultiplied);
    if (bitmap.isNull()) return {};
    bitmap.fill(Qt::transparent);
    {
        QPainter painter(&bitmap);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(QRectF(0, 0, kWidth, kHeight), image);
    }

    const QRectF unit = region.normalized();
    const int firstColumn = std::min(inkPixelBound(unit.left(), kWidth), kWidth);
    const int endColumn = std::min(std::max(inkPixelBound(unit.right(), kWidth), firstColumn + 1), kWidth);
    const int firstRow = std::min(inkPixelBound(unit.top(), kHeight), kHeight);
    const int endRow = std::min(std::max(inkPixelBound(unit.bottom(), kHeight), firstRow + 1), kHeight);

    auto brightness = [&bitmap](int x, int y) {
        const uchar* px = bitmap.constScanLine(y) + x * 4;
        return (0.2126 * px[0] + 0.7152 * px[1] + 0.0722 * px[2]) / 255.0;
    };
    double sum = 0;
    int count = 0;
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = firstColumn; x < endColumn; ++x) {
            sum += brightness(x, y);
            ++count;
        }
    }
    if (count == 0) return {};
    const double mean = sum / count;
    // Deviations from the mean, not the mean of squares less the squared
    // mean: a flat picture then reads as exactly flat, with no veil from
    // rounding.
    double squares = 0;
    for (int y = firstRow; y < endRow; ++y) {
        for (int x = firstColumn; x < endColumn; ++x) {
            const double d = brightness(x, y) - mean;
            squares += d * d;
        }
    }
    const double variance = squares / count;
    const double spread = std::sqrt(variance);
    const bool dark = mean > 0.55;
    const double gap = dark ? 0.72 - mean : mean - 0.34;

    Reading reading;
    reading.ink = dark ? "dark" : "light";
    reading.halo = spread > 0.16;
    reading.scrim = std::min(0.85, std::min(spread * 0.9, 0.3) + std::max(gap, 0.0) * 1.25);
    reading.luminance = mean;
    reading.variance = variance;
    return reading;
}

}  // namespace tavik
