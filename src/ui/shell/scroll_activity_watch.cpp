#include "ui/shell/scroll_activity_watch.h"

#include "core/shell/scroll_activity.h"
#include "core/util/hover_gate.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace tavik {

ScrollActivityWatch::ScrollActivityWatch(ScrollActivity& activity, QObject* parent)
    : QObject(parent), activity_(activity) {
    QCoreApplication::instance()->installEventFilter(this);
    HoverGate::install([&activity](bool over) { return activity.allowHover(over); });
}

ScrollActivityWatch::~ScrollActivityWatch() {
    HoverGate::install({});
    if (auto* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

ScrollActivityWatch* ScrollActivityWatch::installEventWatch() {
    static QPointer<ScrollActivityWatch> installed;
    if (!installed) installed = new ScrollActivityWatch(ScrollActivity::shared(), QCoreApplication::instance());
    return installed;
}

bool ScrollActivityWatch::eventFilter(QObject* watched, QEvent* event) {
    // Input reaches a window first and then the widgets under it, which may
    // pass it on to their parents: stamping at the window counts each event
    // once.
    if (!watched->isWindowType()) return false;
    switch (event->type()) {
        case QEvent::Wheel:
            activity_.moved();
            break;
        case QEvent::MouseMove: {
            // A plain move or a drag with the left button; right- and
            // middle-button drags are not pointer activity.
            const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
            if (buttons == Qt::NoButton || (buttons & Qt::LeftButton)) activity_.pointerMoved();
            break;
        }
        default:
            break;
    }
    return false;
}

}  // namespace tavik
