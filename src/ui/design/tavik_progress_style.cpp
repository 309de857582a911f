#include "ui/design/tavik_progress_style.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionProgressBar>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

void fillCapsule(QPainter* painter, const QRectF& rect, const QColor& color) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    QPainterPath path;
    const double radius = std::min(rect.width(), rect.height()) / 2;
    path.addRoundedRect(rect, radius, radius);
    painter->fillPath(path, color);
}

}  // namespace

TavikProgressStyle::TavikProgressStyle(QColor fill, QColor track, int height)
    : fill_(fill), track_(track), height_(height) {}

double TavikProgressStyle::fraction(double value, double minimum, double maximum) {
    const double span = maximum - minimum;
    if (!(span > 0)) return 0;
    const double f = (value - minimum) / span;
    if (!std::isfinite(f)) return 0;
    return std::clamp(f, 0.0, 1.0);
}

void TavikProgressStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                     const QWidget* widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (element != CE_ProgressBar || !bar) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF track(bar->rect.x(), bar->rect.y() + (bar->rect.height() - height_) / 2.0, bar->rect.width(), height_);
    fillCapsule(painter, track, track_);
    // A bar without a range (busy) or before it starts shows an empty track.
    const double done = bar->progress < bar->minimum ? 0 : fraction(bar->progress, bar->minimum, bar->maximum);
    QRectF filled = track;
    filled.setWidth(track.width() * done);
    if (bar->direction == Qt::RightToLeft) filled.moveRight(track.right());
    fillCapsule(painter, filled, fill_);
    painter->restore();
}

QSize TavikProgressStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                           const QWidget* widget) const {
    if (type == CT_ProgressBar) return QSize(size.width(), height_);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

}  // namespace tavik
