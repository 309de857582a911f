#include "ui/design/verified_badge.h"

#include "ui/design/badge_shape.h"

#include <QPainter>

#include <cmath>

namespace tavik {

VerifiedBadge::VerifiedBadge(double size, QWidget* parent) : QWidget(parent), size_(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(QString());
}

QSize VerifiedBadge::sizeHint() const {
    const int s = int(std::ceil(size_));
    return QSize(s, s);
}

void VerifiedBadge::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Framed to size x size, centred in whatever the layout gave us.
    const QRectF box(width() / 2.0 - size_ / 2, height() / 2.0 - size_ / 2, size_, size_);
    p.fillPath(VerifiedBadgeShape::path(box), VerifiedBadgeShape::color());
}

}  // namespace tavik
