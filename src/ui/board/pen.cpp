#include "ui/board/pen.h"

#include "core/platform/graphemes.h"
#include "ui/design/symbols.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavik {

namespace {

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

const QPaintDevice* deviceOf(const QPainter* painter) { return painter ? painter->device() : nullptr; }

// Font engines snap a font to whole pixels, so 12.3 points would measure as
// 12 and draw, at the raster's scale, as 24.6: widths that the text rules
// rely on would not be the drawn ones. Text is therefore measured and laid
// out at 16 times its size and drawn scaled back, which keeps fractional
// sizes and advances true at every raster scale.
constexpr double kLayoutScale = 16;

QFont layoutFont(const QFont& font) {
    QFont big = font;
    if (font.pointSizeF() > 0)
        big.setPointSizeF(font.pointSizeF() * kLayoutScale);
    else if (font.pixelSize() > 0)
        big.setPixelSize(static_cast<int>(font.pixelSize() * kLayoutScale));
    return big;
}

// A font's line metrics and a text's width in card points.
struct TextBox {
    double width = 0;
    double ascent = 0;
    double height = 0;
};

TextBox textBox(const QFont& layout, const QString& text, const QPaintDevice* device) {
    const QFontMetricsF fm(layout, device);
    return {fm.horizontalAdvance(text) / kLayoutScale, fm.ascent() / kLayoutScale, fm.height() / kLayoutScale};
}

double alignedX(double x, double width, PenAlign align) {
    switch (align) {
        case PenAlign::center:
            return x - width / 2;
        case PenAlign::right:
            return x - width;
        case PenAlign::left:
            break;
    }
    return x;
}

// Continuous corners as a designer's "corner smoothing": each corner is a
// cubic easing into a shortened circular arc and out again, so curvature
// changes gradually instead of jumping at the tangent points. 0.6 gives the
// soft squircle look; the budget (half the shorter side) lowers the
// smoothing first, so a radius near that limit tends to a circular corner.
constexpr double kSmoothing = 0.6;

struct CornerShape {
    double p = 0;  // distance from the corner at which the curve starts
    double a = 0, b = 0, c = 0, d = 0;
    double arc = 0;   // each leg of the arc's chord (the chord is at 45°)
    double beta = 0;  // angle of the tangent where the arc starts, radians
    double k = 0;     // control distance of the cubic standing for the arc
};

CornerShape cornerShape(double r, double budget) {
    const double deg = std::numbers::pi / 180;
    double smoothing = std::min(kSmoothing, budget / r - 1);
    smoothing = std::max(smoothing, 0.0);
    const double p = std::min((1 + smoothing) * r, budget);
    const double arcMeasure = 90 * (1 - smoothing);
    const double arc = std::sin(arcMeasure / 2 * deg) * r * std::numbers::sqrt2;
    const double alpha = (90 - arcMeasure) / 2;
    const double p3ToP4 = r * std::tan(alpha / 2 * deg);
    const double beta = 45 * smoothing * deg;
    const double c = p3ToP4 * std::cos(beta);
    const double d = c * std::tan(beta);
    const double b = (p - arc - c - d) / 3;
    return {p, 2 * b, b, c, d, arc, beta, 4.0 / 3.0 * std::tan(arcMeasure * deg / 4) * r};
}

// One corner, walked clockwise: `start` is where the incoming edge stops
// being straight, `u` runs along the incoming edge, `v` along the outgoing.
void addCorner(QPainterPath& path, const CornerShape& s, QPointF corner, QPointF u, QPointF v) {
    const QPointF start = corner - s.p * u;
    auto at = [&](double along, double across) { return start + along * u + across * v; };
    path.lineTo(start);
    const QPointF arcStart = at(s.a + s.b + s.c, s.d);
    path.cubicTo(at(s.a, 0), at(s.a + s.b, 0), arcStart);
    const QPointF arcEnd = at(s.a + s.b + s.c + s.arc, s.d + s.arc);
    const QPointF inTangent = std::cos(s.beta) * u + std::sin(s.beta) * v;
    const QPointF outTangent = std::sin(s.beta) * u + std::cos(s.beta) * v;
    path.cubicTo(arcStart + s.k * inTangent, arcEnd - s.k * outTangent, arcEnd);
    const double x = s.a + s.b + s.c + s.arc + s.d;
    const double y = s.d + s.arc;
    path.cubicTo(at(x, y + s.c), at(x, y + s.b + s.c), at(x, y + s.a + s.b + s.c));
}

QPainterPath continuousRect(const QRectF& r, double radius) {
    const CornerShape s = cornerShape(radius, std::min(r.width(), r.height()) / 2);
    QPainterPath path;
    path.moveTo(r.left() + s.p, r.top());
    addCorner(path, s, r.topRight(), {1, 0}, {0, 1});
    addCorner(path, s, r.bottomRight(), {0, 1}, {-1, 0});
    addCorner(path, s, r.bottomLeft(), {-1, 0}, {0, -1});
    addCorner(path, s, r.topLeft(), {0, -1}, {1, 0});
    path.closeSubpath();
    return path;
}

// Three box blurs standing for a Gaussian of deviation `sigma`, over an
// 8-bit alpha mask.
void blurAlpha(QImage& mask, double sigma) {
    if (sigma < 0.3) return;
    const int n = 3;
    const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
    int lower = static_cast<int>(std::floor(ideal));
    if (lower % 2 == 0) --lower;
    const int upper = lower + 2;
    const int m = static_cast<int>(
        std::lround((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4.0 * lower - 4)));
    const int w = mask.width(), h = mask.height();
    // One detach up front; per-pixel scanLine() would pay the copy-on-write
    // check on every read and write.
    uchar* const base = mask.bits();
    const qsizetype stride = mask.bytesPerLine();
    std::vector<uchar> line(static_cast<std::size_t>(std::max(w, h)));
    auto pass = [&](int radius, bool horizontal) {
        const int count = horizontal ? h : w;
        const int len = horizontal ? w : h;
        const qsizetype step = horizontal ? 1 : stride;
        const int span = 2 * radius + 1;
        for (int i = 0; i < count; ++i) {
            uchar* const px = horizontal ? base + i * stride : base + i;
            for (int j = 0; j < len; ++j) line[static_cast<std::size_t>(j)] = px[j * step];
            int sum = 0;
            for (int j = -radius; j <= radius; ++j)
                if (j >= 0 && j < len) sum += line[static_cast<std::size_t>(j)];
            for (int j = 0; j < len; ++j) {
                px[j * step] = static_cast<uchar>((sum + span / 2) / span);
                const int out = j - radius, in = j + radius + 1;
                if (out >= 0) sum -= line[static_cast<std::size_t>(out)];
                if (in < len) sum += line[static_cast<std::size_t>(in)];
            }
        }
    };
    for (int i = 0; i < n; ++i) {
        const int radius = ((i < m ? lower : upper) - 1) / 2;
        if (radius <= 0) continue;
        pass(radius, true);
        pass(radius, false);
    }
}

// The shadow of a path: its coverage in device pixels, blurred (the blur is
// about twice the deviation, as the platform's shadow blur is), moved by the
// offset (y up) and tinted, drawn beneath what follows.
void drawShadow(QPainter& painter, const QPainterPath& path, const PenShadow& shadow) {
    if (shadow.color.alpha() == 0 || !std::isfinite(shadow.blur) || !std::isfinite(shadow.dx) ||
        !std::isfinite(shadow.dy))
        return;
    const QPainterPath device = painter.combinedTransform().map(path);
    const double sigma = std::max(shadow.blur, 0.0) / 2;
    const int pad = static_cast<int>(std::ceil(3 * sigma)) + 2;
    QRect area = device.boundingRect().toAlignedRect().adjusted(-pad, -pad, pad, pad);
    const QPoint offset(static_cast<int>(std::lround(shadow.dx)), static_cast<int>(std::lround(-shadow.dy)));
    // Only the part that can land on the bitmap.
    if (const QPaintDevice* dev = painter.device())
        area &= QRect(0, 0, dev->width(), dev->height()).translated(-offset).adjusted(-pad, -pad, pad, pad);
    if (area.isEmpty()) return;
    QImage mask(area.size(), QImage::Format_Alpha8);
    if (mask.isNull()) return;
    mask.fill(0);
    {
        QPainter mp(&mask);
        mp.setRenderHint(QPainter::Antialiasing);
        mp.translate(-area.topLeft());
        mp.fillPath(device, Qt::black);
    }
    blurAlpha(mask, sigma);
    QImage tinted(area.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(shadow.color);
    {
        QPainter tp(&tinted);
        tp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tp.drawImage(0, 0, mask);
    }
    painter.save();
    painter.resetTransform();
    painter.drawImage(area.topLeft() + offset, tinted);
    painter.restore();
}

void drawScaled(QPainter& painter, const QImage& image, double x, double y, double w, double h, bool cover) {
    if (image.width() < 1 || image.height() < 1) return;
    const double kx = w / image.width(), ky = h / image.height();
    const double k = cover ? std::max(kx, ky) : std::min(kx, ky);
    const double dw = image.width() * k, dh = image.height() * k;
    if (!std::isfinite(dw) || !std::isfinite(dh) || dw <= 0 || dh <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(x + (w - dw) / 2, y + (h - dh) / 2, dw, dh), image);
    painter.restore();
}

}  // namespace

FontMeasurer::FontMeasurer(const QFont& font, const QPainter* painter) : font_(layoutFont(font)), painter_(painter) {}

double FontMeasurer::width(std::string_view text) const {
    return QFontMetricsF(font_, deviceOf(painter_)).horizontalAdvance(qs(text)) / kLayoutScale;
}

Pen::Pen(QPainter& painter) : painter_(painter) {
    painter_.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
}

double Pen::text(std::string_view text, double x, double y, const QFont& font, const QColor& color, PenAlign align,
                 bool middle, double tracking) {
    const QFont layout = layoutFont(font);
    const QString s = qs(text);
    const TextBox box = textBox(layout, s, painter_.device());
    // Extra spacing follows every character. Qt drops absolute letter
    // spacing on a device of its own resolution, so tracked text is placed
    // character by character at its untracked advances plus the spacing.
    std::vector<std::pair<double, QString>> pieces;
    const bool tracked = tracking != 0 && std::isfinite(tracking);
    if (tracked) {
        const QFontMetricsF fm(layout, painter_.device());
        std::string prefix;
        const auto clusters = graphemeClusters(text);
        for (std::size_t i = 0; i < clusters.size(); ++i) {
            pieces.emplace_back(fm.horizontalAdvance(qs(prefix)) / kLayoutScale + static_cast<double>(i) * tracking,
                                qs(clusters[i]));
            prefix += clusters[i];
        }
    } else {
        pieces.emplace_back(0, s);
    }
    const double width = box.width + (tracked ? tracking * static_cast<double>(pieces.size()) : 0);
    const double top = middle ? y - box.height / 2 : y - box.ascent;
    painter_.save();
    painter_.translate(alignedX(x, width, align), top + box.ascent);
    painter_.scale(1 / kLayoutScale, 1 / kLayoutScale);
    painter_.setFont(layout);
    painter_.setPen(color);
    for (const auto& [at, piece] : pieces) painter_.drawText(QPointF(at * kLayoutScale, 0), piece);
    painter_.restore();
    return width;
}

double Pen::measure(std::string_view text, const QFont& font) const {
    return FontMeasurer(font, &painter_).width(text);
}

std::vector<std::string> Pen::wrap(std::string_view text, const QFont& font, double maxWidth, int maxLines) const {
    return tavik::wrap(FontMeasurer(font, &painter_), text, maxWidth, maxLines);
}

std::string Pen::ellipsize(std::string_view text, const QFont& font, double maxWidth) const {
    return tavik::ellipsize(FontMeasurer(font, &painter_), text, maxWidth);
}

void Pen::gradientText(std::string_view text, double x, double y, const QFont& font, const GradientStops& stops,
                       PenAlign align, bool middle) {
    const QFont layout = layoutFont(font);
    const QString s = qs(text);
    const TextBox box = textBox(layout, s, painter_.device());
    const double m = middle ? box.height / 2 : box.ascent;
    const QColor fallback = stops.empty() ? QColor(Qt::black) : stops.front().second;
    const auto gradient = makeGradient(stops);
    QPainterPath glyphs;
    if (gradient) {
        // A path lays text out at the screen's resolution, not the card
        // bitmap's: size its font in device pixels so the glyphs match
        // what `text` draws.
        QFont pathFont = layout;
        if (layout.pointSizeF() > 0 && painter_.device())
            pathFont.setPixelSize(
                std::max(1, int(std::lround(layout.pointSizeF() * painter_.device()->logicalDpiY() / 72.0))));
        QPainterPath big;
        big.addText(QPointF(0, 0), pathFont, s);
        QTransform place;
        place.translate(alignedX(x, box.width, align), y - m + box.ascent);
        place.scale(1 / kLayoutScale, 1 / kLayoutScale);
        glyphs = place.map(big);
    }
    if (!gradient || glyphs.isEmpty()) {
        this->text(text, x, y, font, fallback, align, middle);
        return;
    }
    QLinearGradient fill(0, y - m, 0, y - m + box.height);
    fill.setStops(*gradient);
    painter_.fillPath(glyphs, fill);
}

QPainterPath Pen::corner(const QRectF& rect, double radius) {
    const double shorter = std::min(rect.width(), rect.height());
    double r = std::min({radius, rect.width() / 2, rect.height() / 2});
    if (!(r > 0)) r = 0;  // also a radius that is not a number
    QPainterPath path;
    if (r > 0.5 && r < shorter / 2 - 0.01) return continuousRect(rect, r);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath Pen::roundRectPath(double x, double y, double w, double h, double radius) const {
    return corner(QRectF(x, y, w, h), radius);
}

void Pen::fillRoundRect(double x, double y, double w, double h, double radius, const QColor& color) {
    fillPath(roundRectPath(x, y, w, h, radius), color);
}

void Pen::strokeRoundRect(double x, double y, double w, double h, double radius, const QColor& color,
                          double lineWidth) {
    painter_.strokePath(roundRectPath(x, y, w, h, radius),
                        QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
}

void Pen::fillRect(double x, double y, double w, double h, const QColor& color) {
    painter_.fillRect(QRectF(x, y, w, h), color);
}

void Pen::line(double x1, double y1, double x2, double y2, const QColor& color, double lineWidth) {
    painter_.save();
    painter_.setPen(QPen(color, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter_.restore();
}

void Pen::fillPath(const QPainterPath& path, const QColor& color, const std::optional<PenShadow>& shadow) {
    QPainterPath winding = path;
    winding.setFillRule(Qt::WindingFill);
    if (shadow) drawShadow(painter_, winding, *shadow);
    painter_.fillPath(winding, color);
}

std::optional<QGradientStops> Pen::makeGradient(const GradientStops& stops) {
    if (stops.empty()) return std::nullopt;
    QGradientStops out;
    for (const auto& [at, color] : stops) {
        if (!std::isfinite(at)) return std::nullopt;
        out.append({std::clamp(at, 0.0, 1.0), color});
    }
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void Pen::vGradient(double x, double y, double w, double h, const GradientStops& stops) {
    const auto gradient = makeGradient(stops);
    if (!gradient) return;
    QLinearGradient fill(x, y, x, y + h);
    fill.setStops(*gradient);
    painter_.fillRect(QRectF(x, y, w, h), fill);
}

void Pen::glyph(std::string_view name, double cx, double cy, double size, const QColor& color) {
    // The symbol pictures fill a square of the point size.
    symbol(name, cx - size / 2, cy - size / 2, size, color);
}

void Pen::symbol(std::string_view name, double x, double y, double size, const QColor& color) {
    // Rasterised at the bitmap's own pixels per point, so it stays sharp.
    const double k = std::max(std::abs(painter_.combinedTransform().m11()), 1.0);
    const QImage image = Symbols::image(qs(name), size, color, k);
    if (image.isNull()) return;
    painter_.save();
    painter_.setRenderHint(QPainter::SmoothPixmapTransform);
    painter_.drawImage(QRectF(x, y, size, size), image);
    painter_.restore();
}

void Pen::drawContain(const QImage& image, double x, double y, double w, double h) {
    drawScaled(painter_, image, x, y, w, h, false);
}

void Pen::drawCover(const QImage& image, double x, double y, double w, double h) {
    drawScaled(painter_, image, x, y, w, h, true);
}

std::string fitOneLine(Pen& pen, std::string_view text, const QFont& font, double maxWidth) {
    return tavik::fitOneLine(FontMeasurer(font, &pen.painter()), text, maxWidth);
}

}  // namespace tavik
