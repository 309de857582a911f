#include "ui/design/symbol_view.h"

#include "ui/design/symbols.h"

#include <QPainter>

#include <cmath>

namespace tavik {

SymbolView::SymbolView(const QString& name, double points, const QColor& color, QWidget* parent)
    : QWidget(parent), name_(name), points_(points), color_(color) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TranslucentBackground);
}

void SymbolView::setName(const QString& name) {
    name_ = name;
    update();
}
void SymbolView::setColor(const QColor& color) {
    color_ = color;
    update();
}
void SymbolView::setPoints(double points) {
    points_ = points;
    updateGeometry();
    update();
}
void SymbolView::setFrame(QSizeF frame) {
    frame_ = frame;
    updateGeometry();
}

QSize SymbolView::sizeHint() const {
    if (frame_) return QSize(int(std::ceil(frame_->width())), int(std::ceil(frame_->height())));
    const int s = int(std::ceil(points_));
    return QSize(s, s);
}

void SymbolView::paint(QPainter& p, const QString& name, double points, const QColor& color, const QRectF& rect) {
    const double scale = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QImage img = Symbols::image(name, points, color, scale);
    if (img.isNull()) return;
    const QRectF target(rect.center().x() - points / 2, rect.center().y() - points / 2, points, points);
    p.drawImage(target, img);
}

void SymbolView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paint(p, name_, points_, color_, rect());
}

}  // namespace tavik
