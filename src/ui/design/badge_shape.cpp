#include "ui/design/badge_shape.h"

#include <algorithm>

namespace tavik {

const std::array<QPointF, 24>& VerifiedBadgeShape::star() {
    static const std::array<QPointF, 24> points = {{
        {0.49995, 0.07735}, {0.36595, 0}, {0.29165, 0.12875}, {0.1358, 0.12875}, {0.1358, 0.2876},   {0, 0.366},
        {0.07735, 0.5},     {0, 0.63398}, {0.1358, 0.7124},   {0.1358, 0.86003}, {0.28518, 0.86003}, {0.36595, 1},
        {0.49995, 0.92265}, {0.63395, 1}, {0.71475, 0.86},    {0.8688, 0.86},    {0.8688, 0.70975},  {1, 0.63398},
        {0.92263, 0.5},     {1, 0.36602}, {0.8688, 0.29028},  {0.8688, 0.12878}, {0.70833, 0.12878}, {0.63395, 0},
    }};
    return points;
}

const std::array<QPointF, 6>& VerifiedBadgeShape::tick() {
    static const std::array<QPointF, 6> points = {{
        {0.68532, 0.35797},
        {0.74168, 0.41515},
        {0.45593, 0.70265},
        {0.28505, 0.5294},
        {0.34115, 0.47295},
        {0.45583, 0.58747},
    }};
    return points;
}

QRectF VerifiedBadgeShape::square(const QRectF& rect) {
    const double s = std::min(rect.width(), rect.height());
    return QRectF(rect.left() + (rect.width() - s) / 2, rect.top() + (rect.height() - s) / 2, s, s);
}

QPainterPath VerifiedBadgeShape::path(const QRectF& rect) {
    const QRectF sq = square(rect);
    const double s = sq.width();
    auto map = [&](const QPointF& u) { return QPointF(sq.left() + s * u.x(), sq.top() + s * u.y()); };
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    const auto& seal = star();
    p.moveTo(map(seal[0]));
    for (size_t i = 1; i < seal.size(); ++i) p.lineTo(map(seal[i]));
    p.closeSubpath();
    const auto& t = tick();
    p.moveTo(map(t[0]));
    for (size_t i = 1; i < t.size(); ++i) p.lineTo(map(t[i]));
    p.closeSubpath();
    return p;
}

QColor VerifiedBadgeShape::color() { return QColor::fromRgbF(0.0f, 0.584f, 0.965f, 1.0f); }

}  // namespace tavik
