#include "ui/design/os_popover.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {

OSPopover::OSPopover(QWidget* anchor, QWidget* content)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    DesignEnvironment::setAppearance(this, DesignEnvironment::appearance(anchor));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);            // room for the rim
    layout->setSizeConstraint(QLayout::SetFixedSize);  // follows its content
    layout->addWidget(content_);
}

OSPopover* OSPopover::open(QWidget* anchor, QWidget* content, Edge edge) {
    constexpr int kGap = 4;
    auto* popup = new OSPopover(anchor, content);
    popup->adjustSize();
    QPoint at;
    switch (edge) {
        case Edge::bottom:
            at = anchor->mapToGlobal(QPoint(0, anchor->height() + kGap));
            break;
        case Edge::top:
            at = anchor->mapToGlobal(QPoint(0, -kGap - popup->height()));
            break;
        case Edge::trailing:
            at = anchor->mapToGlobal(QPoint(anchor->width() + kGap, 0));
            break;
    }
    // Kept on the screen it opens on.
    if (QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() - popup->height())));
    }
    popup->move(at);
    popup->show();
    return popup;
}

void OSPopover::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DesignEnvironment::resolve(OS::paper(), this));
    p.setPen(DesignEnvironment::resolve(OS::fieldRim(), this));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tavik
