#pragma once
// The outline of the verified seal: twelve points with a tick cut through it.
#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>

namespace tavik {

class VerifiedBadgeShape {
public:
    // Corners in the unit square (x right, y down).
    static const std::array<QPointF, 24>& star();
    static const std::array<QPointF, 6>& tick();

    // The seal in the largest square centred in `rect`, with the tick as a
    // hole (non-zero winding; the tick runs the other way round).
    static QPainterPath path(const QRectF& rect);
    // The square the badge occupies inside `rect`.
    static QRectF square(const QRectF& rect);

    static QColor color();  // sRGB 0, 0.584, 0.965
};

}  // namespace tavik
