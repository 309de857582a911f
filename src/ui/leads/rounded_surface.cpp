#include "ui/leads/rounded_surface.h"

#include <QPainter>

namespace tavik {

RoundedSurface::RoundedSurface(double radius, Paint fill, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)) {}

void RoundedSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_(this));
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

}  // namespace tavik
