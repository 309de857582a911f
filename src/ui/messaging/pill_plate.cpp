#include "ui/messaging/pill_plate.h"

#include "ui/design/os.h"
#include "ui/design/symbols.h"
#include "ui/messaging/tag_art.h"
#include "ui/messaging/tag_glyph.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

const QFontMetricsF& pillPlateMetrics() {
    static const QFontMetricsF metrics(PillPlate::labelFont());
    return metrics;
}

// Pills repeat a few labels (stages, tags) down a long list: each label is
// measured once.
double pillPlateAdvance(const QString& label) {
    static QHash<QString, double> widths;
    auto hit = widths.constFind(label);
    if (hit != widths.constEnd()) return *hit;
    if (widths.size() > 4096) widths.clear();
    const double width = pillPlateMetrics().horizontalAdvance(label);
    widths.insert(label, width);
    return width;
}

}  // namespace

const QFontMetricsF& PillPlate::labelMetrics() { return pillPlateMetrics(); }

const QFont& PillPlate::labelFont() {
    static const QFont font = OS::tavikText(11.5, QFont::DemiBold);
    return font;
}

QSizeF PillPlate::idealSize() const {
    double width = pillPlateAdvance(label);
    double height = pillPlateMetrics().height();
    if (!glyph.isEmpty()) {
        width += kGlyph + kSpacing;
        height = std::max(height, kGlyph);
    }
    if (chevron) width += kSpacing + kChevron;
    return {std::ceil(width + 2 * kPadX), std::ceil(height + 2 * kPadY)};
}

void PillPlate::paint(QPainter& p, const QRectF& rect, Appearance look) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = rect.adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = shape.height() / 2;
    p.setPen(QPen(OS::fieldRim().resolve(look), 1));
    p.setBrush(OS::field().resolve(look));
    p.drawRoundedRect(shape, radius, radius);

    double x = rect.left() + kPadX;
    double right = rect.right() - kPadX;
    const double mid = rect.center().y();
    if (!glyph.isEmpty()) {
        TagGlyph::paint(p, QRectF(x, mid - kGlyph / 2, kGlyph, kGlyph), glyph, kGlyph, fallback, glyphTint);
        x += kGlyph + kSpacing;
    }
    if (chevron) {
        const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QImage mark =
            Phosphor::tinted(QStringLiteral("chevron.down"), kChevron, OS::faint().resolve(look), scale);
        placeGlyph(p, QRectF(right - kChevron, mid - kChevron / 2, kChevron, kChevron), mark);
        right -= kChevron + kSpacing;
    }
    const auto& metrics = pillPlateMetrics();
    const double room = std::max(0.0, right - x);
    const QString shown = pillPlateAdvance(label) <= room ? label : metrics.elidedText(label, Qt::ElideRight, room);
    p.setFont(labelFont());
    p.setPen(OS::text().resolve(look));
    p.drawText(QRectF(x, rect.top(), room + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
    p.restore();
}

}  // namespace tavik
