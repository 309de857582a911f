#include "ui/messaging/tone_pill.h"

#include "ui/design/design_environment.h"
#include "ui/messaging/pill_plate.h"
#include "ui/messaging/stage_color.h"
#include "ui/messaging/tag_art.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tavik {
void PillWidth::apply(QWidget* pill) const {
    if (max) {
        pill->setMaximumWidth(static_cast<int>(std::floor(*max)));
        pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    } else {
        pill->setMaximumWidth(QWIDGETSIZE_MAX);
        pill->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
}

TonePill::TonePill(QString label, StageTone tone, std::optional<QString> glyph, std::optional<double> maxWidth,
                   QWidget* parent)
    : QWidget(parent), label_(std::move(label)), tone_(tone), glyph_(std::move(glyph)) {
    setAccessibleName(label_);
    PillWidth{maxWidth}.apply(this);
}

QSizeF TonePill::idealSize(const QString& label, bool glyph) {
    const QFontMetricsF& metrics = PillPlate::labelMetrics();
    double width = metrics.horizontalAdvance(label) + 2 * kPadX;
    if (glyph) width += kGlyph + kSpacing;
    return {std::ceil(width), std::ceil(std::max(metrics.height(), kGlyph) + 2 * kPadY)};
}

void TonePill::paint(QPainter& p, const QRectF& rect, const QString& label, StageTone tone,
                     const std::optional<QString>& glyph, Appearance look) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = StageColor::of(tone, look);
    QColor wash = ink;
    wash.setAlphaF(static_cast<float>(StageToneColors::kWashOpacity));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);

    double x = rect.left() + kPadX;
    const double mid = rect.center().y();
    if (glyph) {
        const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QImage mark = Phosphor::tinted(*glyph, kGlyph, ink, scale);
        placeGlyph(p, QRectF(x, mid - kGlyph / 2, kGlyph, kGlyph), mark);
        x += kGlyph + kSpacing;
    }
    const QFontMetricsF& metrics = PillPlate::labelMetrics();
    const double room = std::max(0.0, rect.right() - kPadX - x);
    p.setFont(PillPlate::labelFont());
    p.setPen(ink);
    p.drawText(QRectF(x, rect.top(), room + 1, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
               metrics.elidedText(label, Qt::ElideRight, room));
    p.restore();
}

QSize TonePill::sizeHint() const {
    const QSizeF ideal = idealSize(label_, glyph_.has_value());
    return {static_cast<int>(ideal.width()), static_cast<int>(ideal.height())};
}

QSize TonePill::minimumSizeHint() const { return {static_cast<int>(2 * kPadX + 12), sizeHint().height()}; }

void TonePill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(rect()), label_, tone_, glyph_, DesignEnvironment::appearance(this));
}

}  // namespace tavik
