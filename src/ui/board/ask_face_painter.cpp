#include "ui/board/ask_face_painter.h"

#include "core/board/ask_face.h"
#include "ui/board/card_kit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace tavik {

namespace {

QColor askRgb(double r, double g, double b, double a = 1) { return rgba(r / 255.0, g / 255.0, b / 255.0, a); }

QColor iceShade(double r, double g, double b, double k) { return askRgb(r * k, g * k, b * k); }

// Clips to the outline of `path` stroked at `width` and fills `rect` with a
// vertical gradient there: a rim lit from above.
void litRim(QPainter& p, const QPainterPath& path, double width, const QRectF& rect, const GradientStops& stops) {
    const auto gradient = Pen::makeGradient(stops);
    if (!gradient) return;
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::MiterJoin);
    p.save();
    p.setClipPath(stroker.createStroke(path), Qt::IntersectClip);
    QLinearGradient fill(0, rect.top(), 0, rect.bottom());
    fill.setStops(*gradient);
    p.fillRect(rect.adjusted(-width, -width, width, width), fill);
    p.restore();
}

}  // namespace

QColor askPearl() { return askRgb(170, 170, 174); }

double askFaceWidth(double extra) {
    return AskFace::width(extra, FontMeasurer(cardFont(12, QFont::DemiBold), nullptr));
}

void askArtPaint(Pen& pen, const QRectF& rect, bool bar) {
    QPainter& p = pen.painter();
    const double r = bar ? 10 : rect.height() / 2;
    p.save();
    pen.fillPath(Pen::corner(rect, r), askPearl(), PenShadow{askRgb(0, 0, 0, 0.55), 0, 2, 5});
    litRim(p, Pen::corner(rect.adjusted(0.5, 0.5, -0.5, -0.5), std::max(r - 0.5, 0.0)), 1, rect,
           {{0, askRgb(255, 255, 255, 0.95)}, {0.3, askRgb(255, 255, 255, 0.35)}, {1, askRgb(0, 0, 0, 0.22)}});
    pen.text(AskFace::label, rect.center().x(), rect.center().y(), cardFont(bar ? 13 : 12, QFont::DemiBold),
             askRgb(0, 0, 0, 0.88), PenAlign::center, true);
    p.restore();
}

void icePillPaint(Pen& pen, const QRectF& rect, double radius, double pressed) {
    QPainter& p = pen.painter();
    const IcePillLook look = icePillLook(pressed);
    const double k = look.shade;
    const QPainterPath body = Pen::corner(rect, radius);
    p.save();
    pen.fillPath(body, askRgb(180, 188, 187), PenShadow{askRgb(0, 0, 0, 0.72), 0, look.shadowDy, look.shadowBlur});
    p.save();
    p.setClipPath(body, Qt::IntersectClip);
    p.setClipRect(rect, Qt::IntersectClip);
    pen.vGradient(rect.x(), rect.y(), rect.width(), rect.height(),
                  {{0, iceShade(192, 205, 221, k)}, {1, iceShade(109, 122, 138, k)}});
    p.restore();
    // Only the rim's lit top darkens with the press: its shadowed sides stay.
    litRim(p, Pen::corner(rect.adjusted(0.75, 0.75, -0.75, -0.75), std::max(radius - 0.75, 0.0)), 1.5, rect,
           {{0, iceShade(226, 236, 248, k)}, {0.5, askRgb(68, 78, 89)}, {1, askRgb(147, 162, 181)}});
    p.restore();
}

const GradientStops& iceInkStops() {
    static const GradientStops stops{{0, iceShade(68, 78, 89, 0.55)}, {1, iceShade(68, 78, 89, 0.82)}};
    return stops;
}

}  // namespace tavik
