#include "ui/shell/inbox_startup_placeholder.h"

#include "core/shell/inbox_startup_mask.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tavik {

std::vector<QRectF> InboxStartupPlaceholder::bars(const QRectF& frame, bool media) {
    const auto lines = InboxStartupPlaceholderLines::of(frame.height(), media);
    std::vector<QRectF> out;
    double y = frame.top();
    for (int i = 0; i < lines.count; ++i) {
        out.emplace_back(frame.left(), y, lines.width(i, frame.width()), lines.lineHeight);
        y += lines.lineHeight + lines.spacing;
    }
    return out;
}

// The dither itself is drawn still here: a covered piece paints in its
// own frame, and moving it would repaint every covered widget each frame.
void InboxStartupPlaceholder::paint(QPainter& p, const QRectF& frame, bool media, const QColor& ink,
                                    std::optional<double> cornerRadius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = ink;
    fill.setAlphaF(float(ink.alphaF() * kFillOpacity));
    for (const QRectF& bar : bars(frame, media)) {
        if (bar.width() <= 0 || bar.height() <= 0) continue;
        const double r = cornerRadius.value_or(std::min(bar.width(), bar.height()) / 2);
        QPainterPath shape;
        shape.addRoundedRect(bar, r, r);
        p.fillPath(shape, fill);
    }
    p.restore();
}

}  // namespace tavik
