#include "ui/design/os_hairline.h"

#include "ui/design/os.h"

#include <QPainter>

namespace tavik {

OSHairline::OSHairline(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

void OSHairline::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), 0.5), OS::hairline());
}

}  // namespace tavik
