#include "ui/automations/automation_template_tile.h"

#include "ui/design/symbol_view.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tavik {

AutomationTemplateTile::AutomationTemplateTile(QString symbol, double side, QWidget* parent)
    : QWidget(parent), symbol_(std::move(symbol)), side_(side) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TranslucentBackground);
}

QSize AutomationTemplateTile::sizeHint() const {
    const int s = int(std::ceil(side_));
    return {s, s};
}

void AutomationTemplateTile::paint(QPainter& p, const QRectF& rect, const QString& symbol) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(rect.width(), rect.height());
    const double radius = side * 0.28;
    QPainterPath shape;
    shape.addRoundedRect(rect, radius, radius);
    QLinearGradient fill(rect.topLeft(), rect.bottomLeft());
    fill.setColorAt(0, QColor(58, 60, 66));
    fill.setColorAt(1, QColor(22, 23, 26));
    p.fillPath(shape, fill);
    // The rim: a light edge inside the shape, brighter at the top.
    QLinearGradient rim(rect.topLeft(), rect.bottomLeft());
    rim.setColorAt(0, QColor(255, 255, 255, 70));
    rim.setColorAt(1, QColor(255, 255, 255, 18));
    p.setPen(QPen(QBrush(rim), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    SymbolView::paint(p, symbol, side * 0.42, Qt::white, rect);
    p.restore();
}

void AutomationTemplateTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QRectF(QPointF(0, 0), QSizeF(side_, side_)), symbol_);
}

}  // namespace tavik
