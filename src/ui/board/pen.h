#pragma once
// The drawing kit every card painter draws through: text placed, measured,
// wrapped and shortened by the card text rules; rounded shapes with
// continuous corners; gradients, symbols, images and soft shadows.
//
// Coordinates are card points (origin at the card's top-left, y downward)
// in whatever transform the painter carries. Text is UTF-8. Card fonts are
// sized in points and the card bitmap is 72 dots per inch (see renderCard),
// so a 12-point font is 12 card points tall.
#include "core/board/card_text.h"

#include <QColor>
#include <QFont>
#include <QGradientStops>
#include <QImage>
#include <QPainterPath>
#include <QRectF>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPainter;

namespace tavik {

enum class PenAlign { left, center, right };

// (location from 0 to 1, colour) pairs, in order.
using GradientStops = std::vector<std::pair<double, QColor>>;

// A soft shadow: black (or any colour) offset and blurred in bitmap pixels.
// As in the platform this kit was drawn for, the offset is in the bitmap's
// base space where y grows upward: dy > 0 moves the shadow up the image.
struct PenShadow {
    QColor color = Qt::black;
    double dx = 0;
    double dy = 0;
    double blur = 0;
};

// The width of text in one font as the pen measures it.
class FontMeasurer final : public TextMeasurer {
public:
    FontMeasurer(const QFont& font, const QPainter* painter);
    double width(std::string_view text) const override;

private:
    QFont font_;
    const QPainter* painter_;
};

class Pen {
public:
    explicit Pen(QPainter& painter);

    QPainter& painter() { return painter_; }

    // Drawn in the lifted state: deeper shadows in cardBase.
    bool lifted = false;
    // The caller's glass flag; the card faces look the same either way.
    bool glass = false;

    // Draws text at x (left, centre or right edge per `align`); with
    // `middle` its line box is centred on y, otherwise y is the baseline.
    // `tracking` is extra letter spacing in points. Returns the width.
    double text(std::string_view text, double x, double y, const QFont& font, const QColor& color,
                PenAlign align = PenAlign::left, bool middle = false, double tracking = 0);
    double measure(std::string_view text, const QFont& font) const;
    std::vector<std::string> wrap(std::string_view text, const QFont& font, double maxWidth, int maxLines) const;
    std::string ellipsize(std::string_view text, const QFont& font, double maxWidth) const;
    // Text filled with a vertical gradient over its line box (top to
    // bottom); plain text in the first stop's colour when there is none.
    void gradientText(std::string_view text, double x, double y, const QFont& font, const GradientStops& stops,
                      PenAlign align = PenAlign::left, bool middle = false);

    // A rounded rectangle: continuous (curvature-continuous) corners when
    // 0.5 < r < half the shorter side; otherwise circular corners, which
    // makes a capsule at half the shorter side.
    static QPainterPath corner(const QRectF& rect, double radius);
    QPainterPath roundRectPath(double x, double y, double w, double h, double radius) const;
    void fillRoundRect(double x, double y, double w, double h, double radius, const QColor& color);
    void strokeRoundRect(double x, double y, double w, double h, double radius, const QColor& color, double lineWidth);
    void fillRect(double x, double y, double w, double h, const QColor& color);
    void line(double x1, double y1, double x2, double y2, const QColor& color, double lineWidth);
    // Fills a path (nonzero winding), with a soft shadow beneath when given.
    void fillPath(const QPainterPath& path, const QColor& color, const std::optional<PenShadow>& shadow = {});

    // The stops in location order; none for an empty list or a location
    // that is not a number.
    static std::optional<QGradientStops> makeGradient(const GradientStops& stops);
    void vGradient(double x, double y, double w, double h, const GradientStops& stops);

    // A symbol by name (semibold at `size` points), tinted; an unknown name
    // draws nothing. `glyph` centres it on (cx, cy), `symbol` puts its
    // top-left at (x, y). Rasterised at the painter's own scale.
    void glyph(std::string_view name, double cx, double cy, double size, const QColor& color);
    void symbol(std::string_view name, double x, double y, double size, const QColor& color);

    // The image scaled to fit inside (contain) or to cover (cover) the
    // rectangle, centred. Cover does not clip: the caller clips.
    void drawContain(const QImage& image, double x, double y, double w, double h);
    void drawCover(const QImage& image, double x, double y, double w, double h);

private:
    QPainter& painter_;
};

// The longest prefix of `text` that fits `maxWidth` with "…" (or the text
// when it fits); found by binary search. The pen is not used.
std::string fitOneLine(Pen& pen, std::string_view text, const QFont& font, double maxWidth);

}  // namespace tavik
