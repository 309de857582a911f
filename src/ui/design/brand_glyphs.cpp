#include "ui/design/brand_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include <algorithm>

namespace tavik {

NotionGlyph::NotionGlyph(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TranslucentBackground); }

QSvgRenderer* NotionGlyph::image() {
    // Made once, on the main thread's first draw, and kept for the process.
    static QSvgRenderer* const shared = [] {
        auto* renderer = new QSvgRenderer(QStringLiteral(":/tavik/design/marks/%1.svg").arg(kAsset));
        if (!renderer->isValid()) {
            delete renderer;
            return static_cast<QSvgRenderer*>(nullptr);
        }
        renderer->setAspectRatioMode(Qt::IgnoreAspectRatio);
        return renderer;
    }();
    return shared;
}

void NotionGlyph::paint(QPainter& p, const QRectF& rect) {
    QSvgRenderer* picture = image();
    if (!picture || rect.isEmpty()) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    picture->render(&p, rect);
    p.restore();
}

void NotionGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()));
}

InstagramGlyph::InstagramGlyph(bool monochrome, QWidget* parent) : QWidget(parent), monochrome_(monochrome) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void InstagramGlyph::setInk(const QColor& ink) {
    ink_ = ink;
    update();
}

QRectF InstagramGlyph::markRect(const QRectF& rect) {
    const double s = std::min(rect.width(), rect.height());
    return {rect.center().x() - s / 2, rect.center().y() - s / 2, s, s};
}

const QLinearGradient& InstagramGlyph::gradient() {
    static const QLinearGradient shared = [] {
        QLinearGradient g(0, 1, 1, 0);
        g.setCoordinateMode(QGradient::ObjectMode);
        g.setColorAt(0, QColor::fromRgbF(0.98f, 0.63f, 0.25f));
        g.setColorAt(0.5, QColor::fromRgbF(0.89f, 0.25f, 0.37f));
        g.setColorAt(1, QColor::fromRgbF(0.76f, 0.21f, 0.52f));
        return g;
    }();
    return shared;
}

void InstagramGlyph::paint(QPainter& p, const QRectF& rect, std::optional<QColor> ink) {
    const QRectF mark = markRect(rect);
    const double s = mark.width();
    if (s <= 0) return;
    const double w = 0.105 * s;
    const QPointF c = mark.center();

    // One path for the three layers, so the gradient spans the whole mark.
    QPainterPath shape;
    shape.setFillRule(Qt::OddEvenFill);
    const double corner = 0.3 * s;
    shape.addRoundedRect(mark, corner, corner);
    const QRectF innerSquare = mark.adjusted(w, w, -w, -w);
    shape.addRoundedRect(innerSquare, corner - w, corner - w);
    const double ring = 0.44 * s / 2;
    shape.addEllipse(c, ring, ring);
    shape.addEllipse(c, ring - w, ring - w);
    const double dot = 0.13 * s / 2;
    shape.addEllipse(QPointF(c.x() + 0.235 * s, c.y() - 0.235 * s), dot, dot);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    if (ink) {
        p.setBrush(*ink);
    } else {
        // The gradient runs across the mark's own square.
        QLinearGradient g(mark.bottomLeft(), mark.topRight());
        g.setStops(gradient().stops());
        p.setBrush(g);
    }
    p.drawPath(shape);
    p.restore();
}

void InstagramGlyph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    std::optional<QColor> ink;
    if (monochrome_) ink = ink_.value_or(palette().color(QPalette::WindowText));
    paint(p, QRectF(rect()), ink);
}

}  // namespace tavik
