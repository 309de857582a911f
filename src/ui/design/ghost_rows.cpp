#include "ui/design/ghost_rows.h"

#include "ui/design/design_environment.h"
#include "ui/design/ghost_metrics.h"
#include "ui/design/os.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

QFont captionFont() { return OS::tavikText(11.5); }

void bar(QPainter& p, double x, double y, double w, double h, double radius, const QColor& fill) {
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(x, y, w, h), radius, radius);
}

}  // namespace

GhostRows::GhostRows(int count, double avatar, double spacing, const QString& caption, QWidget* parent)
    : QWidget(parent), count_(std::max(0, count)), avatar_(avatar), spacing_(spacing), caption_(caption) {
    // A caption that wraps makes the rows taller than their one-line hint.
    setSizePolicy(QSizePolicy::Expanding, caption_.isEmpty() ? QSizePolicy::Fixed : QSizePolicy::Minimum);
    setAccessibleName(QString());
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GhostRows::setCount(int count) {
    count_ = std::max(0, count);
    updateGeometry();
    update();
}

double GhostRows::contentHeight(int count, double avatar, double spacing, const QString& caption, double width) {
    double h = 0;
    int children = 0;
    const double row = GhostMetrics::rowHeight(avatar);
    for (int i = 0; i < count; ++i, ++children) h += (children ? spacing : 0) + row;
    if (!caption.isEmpty()) {
        const QFontMetricsF fm(captionFont());
        const double lines =
            width > 0 ? fm.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, caption).height() : fm.height();
        h += (children ? spacing : 0) + GhostMetrics::kCaptionPad + lines;
    }
    return h;
}

void GhostRows::paintSkeleton(QPainter& p, const QRectF& rect, int count, double avatar, double spacing,
                              const QString& caption, const QWidget* where) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const Appearance look = where ? DesignEnvironment::appearance(where) : Appearance::aqua;
    const QColor fill = OS::field().resolve(look);
    const double rowH = GhostMetrics::rowHeight(avatar);
    const double barsH = GhostMetrics::kUpperBar + GhostMetrics::kBarGap + GhostMetrics::kLowerBar;
    double y = rect.top();
    for (int i = 0; i < count; ++i) {
        if (i) y += spacing;
        p.setOpacity(GhostMetrics::rowOpacity(i));
        const double cy = y + rowH / 2;
        p.setBrush(fill);
        p.drawEllipse(QRectF(rect.left(), cy - avatar / 2, avatar, avatar));
        const double bx = rect.left() + avatar + GhostMetrics::kRowSpacing;
        const double by = cy - barsH / 2;
        bar(p, bx, by, GhostMetrics::upperWidth(i), GhostMetrics::kUpperBar, GhostMetrics::kBarRadius, fill);
        bar(p, bx, by + GhostMetrics::kUpperBar + GhostMetrics::kBarGap, GhostMetrics::lowerWidth(i),
            GhostMetrics::kLowerBar, GhostMetrics::kBarRadius, fill);
        bar(p, rect.right() - GhostMetrics::kPillWidth, cy - GhostMetrics::kPillHeight / 2, GhostMetrics::kPillWidth,
            GhostMetrics::kPillHeight, GhostMetrics::kPillRadius, fill);
        y += rowH;
    }
    if (!caption.isEmpty()) {
        if (count) y += spacing;
        y += GhostMetrics::kCaptionPad;
        p.setOpacity(1);
        p.setFont(captionFont());
        p.setPen(OS::faint().resolve(look));
        const QFontMetricsF fm(captionFont());
        p.drawText(QRectF(rect.left(), y, rect.width(), std::max(fm.height(), rect.bottom() - y)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, caption);
    }
    p.restore();
}

QSize GhostRows::sizeHint() const {
    // Avatar, spacing, the widest bar, the spacer's minimum and the pill.
    const double w = avatar_ + GhostMetrics::kRowSpacing + 134 + GhostMetrics::kRowSpacing + 4 +
                     GhostMetrics::kRowSpacing + GhostMetrics::kPillWidth;
    return QSize(int(std::ceil(w)), int(std::ceil(contentHeight(count_, avatar_, spacing_, caption_))));
}

QSize GhostRows::minimumSizeHint() const { return sizeHint(); }

int GhostRows::heightForWidth(int width) const {
    return int(std::ceil(contentHeight(count_, avatar_, spacing_, caption_, width)));
}

void GhostRows::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSkeleton(p, rect(), count_, avatar_, spacing_, caption_, this);
}

GhostFill::GhostFill(double avatar, const QString& caption, QWidget* parent)
    : QWidget(parent), avatar_(avatar), caption_(caption) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

int GhostFill::rows() const { return GhostMetrics::fillRows(height(), avatar_, !caption_.isEmpty()); }

QSize GhostFill::sizeHint() const { return QSize(260, 200); }

void GhostFill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    GhostRows::paintSkeleton(p, rect(), rows(), avatar_, GhostMetrics::kFillGap, caption_, this);
}

}  // namespace tavik
