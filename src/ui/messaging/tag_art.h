#pragma once
// The pictures behind stages, tags and timeline events. `TagArt` gives the
// full-colour art of an art id ("stage-won", "hot-lead"), drawn once per id,
// point size and screen scale into a bitmap and kept for the life of the
// process; `Phosphor` gives the one-colour template icons by name, which take
// the caller's colour. Both answer nothing for a name they have no picture
// for. Main thread only.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace tavik {

class TagArt {
public:
    // The art at `points`, for the main screen's scale (2 without a screen).
    static std::optional<QImage> art(const QString& artId, double points);
    // The same for an explicit scale. The bitmap is points x scale pixels
    // square, rounded, and at least one pixel.
    static std::optional<QImage> art(const QString& artId, double points, double scale);
    // Whether the program ships art for the id.
    static bool has(const QString& artId);
    // The colour a few rooms tint with an art id; none for most ids.
    static std::optional<QColor> tint(const QString& artId);
    // "16.0", "0.4": how a point size or scale is written in cache keys.
    static QString decimal(double value);
    // The scale `art(artId, points)` draws for.
    static double screenScale();
};

// Draws a bitmap made for the painter's scale at `square`'s top-left,
// moved to the nearest device pixel, so it is copied rather than resampled.
void placeGlyph(QPainter& p, const QRectF& square, const QImage& image);

class Phosphor {
public:
    // The icon as a template (its shape in black on clear); none for a name
    // without a picture.
    static std::optional<QImage> icon(const QString& name);
    // The icon filled with `color` in a square of `points` at `scale`,
    // kept once drawn; a null image for an unknown name.
    static QImage tinted(const QString& name, double points, const QColor& color, double scale);
};

}  // namespace tavik
