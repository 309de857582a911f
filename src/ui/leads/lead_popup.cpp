#include "ui/leads/lead_popup.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tavik {

LeadPopup::LeadPopup(QWidget* anchor, QWidget* content)
    : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), content_(content) {
    setAttribute(Qt::WA_DeleteOnClose);
    DesignEnvironment::setAppearance(this, DesignEnvironment::appearance(anchor));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);            // room for the rim
    layout->setSizeConstraint(QLayout::SetFixedSize);  // follows its content
    layout->addWidget(content_);
}

LeadPopup* LeadPopup::open(QWidget* anchor, QWidget* content) {
    auto* popup = new LeadPopup(anchor, content);
    popup->adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height() + 4));
    // Kept on the screen it opens on.
    if (QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup->width())));
    }
    popup->move(at);
    popup->show();
    return popup;
}

void LeadPopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), DesignEnvironment::resolve(OS::paper(), this));
    p.setPen(DesignEnvironment::resolve(OS::fieldRim(), this));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace tavik
