#include "ui/messaging/unread_dot.h"

#include "ui/design/os.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavik {
namespace {

const QFont& unreadDotFont() {
    // Equal-width figures, so a changing count does not jitter.
    static const QFont font = OS::tavikNumber(11.5, QFont::DemiBold);
    return font;
}

const QFontMetricsF& unreadDotMetrics() {
    static const QFontMetricsF metrics(unreadDotFont());
    return metrics;
}

}  // namespace

UnreadDot::UnreadDot(std::int64_t n, QWidget* parent) : QWidget(parent), n_(n) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text(n_));
}

void UnreadDot::setCount(std::int64_t n) {
    if (n == n_) return;
    n_ = n;
    setAccessibleName(text(n_));
    updateGeometry();
    update();
}

QString UnreadDot::text(std::int64_t n) { return n < 100 ? QString::number(n) : QStringLiteral("99+"); }

QSizeF UnreadDot::size(std::int64_t n) {
    const auto& metrics = unreadDotMetrics();
    const double inset = n >= 10 ? 2 * kInset : 0;
    return {std::max(kMinSide, std::ceil(metrics.horizontalAdvance(text(n)) + inset)),
            std::max(kMinSide, std::ceil(metrics.height()))};
}

void UnreadDot::paint(QPainter& p, const QRectF& rect, std::int64_t n) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(48, 50, 54));
    fill.setColorAt(1, QColor(20, 21, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    p.setFont(unreadDotFont());
    p.setPen(QColor(250, 250, 252));
    p.drawText(rect, Qt::AlignCenter, text(n));
    p.restore();
}

QSize UnreadDot::sizeHint() const {
    const QSizeF s = size(n_);
    return {static_cast<int>(s.width()), static_cast<int>(s.height())};
}

void UnreadDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(QPointF(0, 0), size(n_)), n_);
}

}  // namespace tavik
