#include "ui/messaging/media_paint.h"

#include "ui/design/symbol_view.h"

#include <QPainter>

namespace tavik {

void MediaPaint::fill(QPainter& painter, const QImage& picture, const QRectF& frame) {
    if (picture.isNull() || frame.isEmpty()) return;
    const double scale = std::max(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    const QRectF source(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
    painter.drawImage(frame, picture, source);
}

void MediaPaint::playBadge(QPainter& painter, QPointF centre, double diameter, double symbolPoints, double nudge) {
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, static_cast<int>(0.42 * 255 + 0.5)));
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    const QRectF symbol(centre.x() - symbolPoints / 2 + nudge, centre.y() - symbolPoints / 2, symbolPoints,
                        symbolPoints);
    SymbolView::paint(painter, "play.fill", symbolPoints, Qt::white, symbol);
    painter.restore();
}

}  // namespace tavik
