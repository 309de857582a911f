#include "ui/messaging/tag_art.h"

#include "ui/design/symbols.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTagArtResources() { Q_INIT_RESOURCE(tag_art); }

namespace tavik {
namespace {

void ensureTagArtResources() {
    static std::once_flag once;
    std::call_once(once, [] { initTagArtResources(); });
}

QString tagArtResource(const QString& artId) { return QStringLiteral(":/tavik/art/tag-%1.svg").arg(artId); }

// Process-wide and never emptied: a change of scale only adds keys.
QHash<QString, QImage>& tagArtCache() {
    static QHash<QString, QImage> cache;
    return cache;
}

QHash<QString, QImage>& phosphorTemplates() {
    static QHash<QString, QImage> cache;
    return cache;
}

QHash<QString, QImage>& phosphorTinted() {
    static QHash<QString, QImage> cache;
    return cache;
}

// Templates are drawn large once; tinted copies are scaled from them.
constexpr int kPhosphorTemplatePixels = 96;

struct TagArtTintRow {
    const char* id;
    double r, g, b;
};

constexpr std::array<TagArtTintRow, 11> kTagArtTints{{
    {"ev-link-sent", 0.22, 0.44, 0.87},
    {"ev-link-click", 0.36, 0.71, 0.2},
    {"stage-new-lead", 0.273, 0.565, 0.81},
    {"stage-call-booked", 0.1, 0.53, 0.97},
    {"stage-won", 0.87, 0.62, 0.07},
    {"stage-deposit", 0.94, 0.68, 0.1},
    {"ev-video-sent", 0.93, 0.32, 0.53},
    {"timing-objection", 0.96, 0.7, 0.06},
    {"asked-for-a-call", 0.35, 0.67, 0.18},
    {"stage-team", 0.09, 0.69, 0.79},
    {"stat-active", 0.32, 0.68, 0.44},
}};

}  // namespace

void placeGlyph(QPainter& p, const QRectF& square, const QImage& image) {
    if (image.isNull()) return;
    const QTransform& t = p.transform();
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    if (t.type() > QTransform::TxTranslate || !qFuzzyCompare(image.devicePixelRatio(), scale)) {
        p.drawImage(square, image);
        return;
    }
    const QPointF device = t.map(square.topLeft()) * scale;
    const QPointF snapped(std::round(device.x()) / scale - t.dx(), std::round(device.y()) / scale - t.dy());
    p.drawImage(snapped, image);
}

QString TagArt::decimal(double value) {
    if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value)) + QStringLiteral(".0");
    std::array<char, 32> text{};
    const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    return QString::fromLatin1(text.data(), static_cast<int>(end - text.data()));
}

double TagArt::screenScale() {
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 2.0;
}

bool TagArt::has(const QString& artId) {
    if (artId.isEmpty()) return false;
    // Asked for every glyph a list paints, so the answer is kept per id.
    static QHash<QString, bool> known;
    if (auto hit = known.constFind(artId); hit != known.constEnd()) return *hit;
    ensureTagArtResources();
    const bool exists = QFile::exists(tagArtResource(artId));
    known.insert(artId, exists);
    return exists;
}

std::optional<QImage> TagArt::art(const QString& artId, double points) { return art(artId, points, screenScale()); }

std::optional<QImage> TagArt::art(const QString& artId, double points, double scale) {
    const QString key = artId + QLatin1Char('@') + decimal(points) + QLatin1Char('x') + decimal(scale);
    auto& cache = tagArtCache();
    if (auto hit = cache.constFind(key); hit != cache.constEnd()) return *hit;
    if (!has(artId) || !(points > 0) || !(scale > 0)) return std::nullopt;
    QSvgRenderer renderer(tagArtResource(artId));
    if (!renderer.isValid()) return std::nullopt;

    const long rounded = std::lround(points * scale);
    const int pixels = rounded < 2 ? 1 : static_cast<int>(std::min(rounded, 4096L));
    QImage bitmap(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    {
        QPainter p(&bitmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
    }
    // The bitmap stands for `points` whatever its pixel count.
    bitmap.setDevicePixelRatio(pixels / points);
    cache.insert(key, bitmap);
    return bitmap;
}

std::optional<QColor> TagArt::tint(const QString& artId) {
    const QByteArray id = artId.toUtf8();
    for (const auto& row : kTagArtTints) {
        if (id == row.id) return QColor::fromRgbF(float(row.r), float(row.g), float(row.b), 1.0f);
    }
    return std::nullopt;
}

std::optional<QImage> Phosphor::icon(const QString& name) {
    auto& cache = phosphorTemplates();
    if (auto hit = cache.constFind(name); hit != cache.constEnd()) return *hit;
    if (!Symbols::has(name)) return std::nullopt;
    QImage shape = Symbols::image(name, kPhosphorTemplatePixels, Qt::black);
    if (shape.isNull()) return std::nullopt;
    cache.insert(name, shape);
    return shape;
}

QImage Phosphor::tinted(const QString& name, double points, const QColor& color, double scale) {
    const QString key = name + QLatin1Char('|') + TagArt::decimal(points) + QLatin1Char('x') + TagArt::decimal(scale) +
                        QLatin1Char('|') + QString::number(color.rgba(), 16);
    auto& cache = phosphorTinted();
    if (auto hit = cache.constFind(key); hit != cache.constEnd()) return *hit;
    if (!icon(name)) return {};
    // Drawn from the vector picture at the target size, so small icons stay crisp.
    QImage image = Symbols::image(name, points, color, scale);
    if (!image.isNull()) cache.insert(key, image);
    return image;
}

}  // namespace tavik
