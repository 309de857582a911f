#include "ui/leads/symbol_tile.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QPainter>

#include <cmath>

namespace tavik {

SymbolTile::SymbolTile(const QString& symbol, double side, double radius, double symbolPoints, QWidget* parent)
    : QWidget(parent), symbol_(symbol), side_(side), radius_(radius), symbolPoints_(symbolPoints) {
    setFixedSize(sizeHint());
    setAccessibleName(symbol);
}

QSize SymbolTile::sizeHint() const {
    const int s = int(std::ceil(side_));
    return {s, s};
}

void SymbolTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side_, side_);
    p.setPen(QPen(OS::fieldRim().light, 1));
    p.setBrush(OS::card().light);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius_, radius_);
    SymbolView::paint(p, symbol_, symbolPoints_, OS::text().light, box);
}

}  // namespace tavik
