#include "ui/design/mark_art.h"

#include "ui/design/design_resources.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {
const QString kNight = QStringLiteral("tavik-mark-night");
const QString kDay = QStringLiteral("tavik-mark-day");
const QString kPill = QStringLiteral("chat-pill-mark");
}  // namespace

std::optional<QImage> MarkArt::loadMark(const QString& name) {
    ensureDesignResources();
    QImage img(QStringLiteral(":/tavik/design/marks/") + name + QStringLiteral(".png"));
    if (!img.isNull()) return img;
    if (QCoreApplication::instance()) {
        const QString loose = QCoreApplication::applicationDirPath() + "/" + name + QStringLiteral(".png");
        if (QFileInfo::exists(loose) && img.load(loose)) return img;
    }
    return std::nullopt;
}

MarkArt::MarkArt(Loader loader) : loader_(std::move(loader)) {}

MarkArt& MarkArt::shared() {
    static MarkArt art;
    return art;
}

std::optional<QImage> MarkArt::darkSource() {
    if (auto night = loader_(kNight)) return night;
    return loader_(kPill);
}

std::optional<QPixmap> MarkArt::image(bool light, double points) {
    double scale = 2;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen())
        scale = QGuiApplication::primaryScreen()->devicePixelRatio();
    return image(light, points, scale);
}

std::optional<QPixmap> MarkArt::image(bool light, double points, double scale) {
    const QString key = QStringLiteral("%1|%2|%3").arg(light).arg(points).arg(scale);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;
    const std::optional<QImage> source = light ? loader_(kDay) : darkSource();
    if (!source || source->isNull()) return std::nullopt;  // nothing cached: look again next time
    const double raw = std::round(points * scale);         // halves away from zero
    if (!std::isfinite(raw) || raw < 1 || raw > 16384) return std::nullopt;
    const int px = int(raw);
    QImage bitmap(px, px, QImage::Format_ARGB32_Premultiplied);
    if (bitmap.isNull()) return std::nullopt;
    bitmap.fill(Qt::transparent);
    {
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setRenderHint(QPainter::Antialiasing);
        const double dpr = source->devicePixelRatio() > 0 ? source->devicePixelRatio() : 1;
        const double w = source->width() / dpr, h = source->height() / dpr;
        // Keep the proportions; centre in the square; the rest stays clear.
        const double fit = std::min(px / w, px / h);
        p.drawImage(QRectF((px - w * fit) / 2, (px - h * fit) / 2, w * fit, h * fit), *source);
    }
    QPixmap out = QPixmap::fromImage(bitmap);
    out.setDevicePixelRatio(scale);
    cache_[key] = out;
    return out;
}

std::optional<QImage> MarkArt::menuBarImage(double scale) {
    auto night = loader_(kNight);  // no fallback here
    if (!night || night->isNull()) return std::nullopt;
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    const int px = std::max(1, int(std::round(kMenuBarPoints * scale)));
    QImage square(px, px, QImage::Format_ARGB32_Premultiplied);
    square.fill(Qt::transparent);
    {
        QPainter p(&square);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double fit = std::min(double(px) / night->width(), double(px) / night->height());
        const double w = night->width() * fit, h = night->height() * fit;
        p.drawImage(QRectF((px - w) / 2, (px - h) / 2, w, h), *night);
    }
    square.setDevicePixelRatio(scale);
    return square;
}

const std::optional<QImage>& MarkArt::markImage() {
    if (!markImage_) markImage_ = darkSource();
    return *markImage_;
}

const std::optional<QImage>& MarkArt::markDark() {
    if (!markDark_) markDark_ = loader_(kDay);
    return *markDark_;
}

std::optional<QPixmap> tavikMarkAt(bool light, double points) { return MarkArt::shared().image(light, points); }

}  // namespace tavik
