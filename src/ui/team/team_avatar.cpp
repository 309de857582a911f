#include "ui/team/team_avatar.h"

#include "ui/design/os.h"
#include "ui/design/symbol_view.h"

#include <QPainter>

namespace tavik {

void TeamAvatar::paint(QPainter& p, const QRectF& circle) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(242, 242, 247));
    p.drawEllipse(circle);
    SymbolView::paint(p, "person.fill", circle.width() * 0.45, OS::dim().light, circle);
    p.restore();
}

}  // namespace tavik
