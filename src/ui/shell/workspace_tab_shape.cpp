#include "ui/shell/workspace_tab_shape.h"

namespace tavik {

QPainterPath WorkspaceTabShape::path(const QRectF& r) {
    constexpr double kFlare = 12;
    constexpr double kLeadingRadius = 16;
    QPainterPath p;
    p.moveTo(r.right(), r.top() - kFlare);
    p.quadTo(QPointF(r.right(), r.top()), QPointF(r.right() - kFlare, r.top()));
    p.lineTo(r.left() + kLeadingRadius, r.top());
    p.quadTo(QPointF(r.left(), r.top()), QPointF(r.left(), r.top() + kLeadingRadius));
    p.lineTo(r.left(), r.bottom() - kLeadingRadius);
    p.quadTo(QPointF(r.left(), r.bottom()), QPointF(r.left() + kLeadingRadius, r.bottom()));
    p.lineTo(r.right() - kFlare, r.bottom());
    p.quadTo(QPointF(r.right(), r.bottom()), QPointF(r.right(), r.bottom() + kFlare));
    p.closeSubpath();
    return p;
}

}  // namespace tavik
