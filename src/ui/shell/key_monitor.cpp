#include "ui/shell/key_monitor.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace tavik {

KeyMonitor::KeyMonitor(std::function<void()> inboxSearch, std::function<bool()> escape, QObject* parent)
    : QObject(parent), inboxSearch_(std::move(inboxSearch)), escape_(std::move(escape)) {}

void KeyMonitor::install() { qApp->installEventFilter(this); }

bool KeyMonitor::eventFilter(QObject* watched, QEvent* e) {
    // Application filters see an event once per widget it travels through;
    // act only where it starts: the focused widget, else the active window.
    if (e->type() != QEvent::KeyPress) return QObject::eventFilter(watched, e);
    QObject* start = QApplication::focusWidget();
    if (!start) start = QApplication::activeWindow();
    if (watched != start) return QObject::eventFilter(watched, e);
    auto* key = static_cast<QKeyEvent*>(e);
    if ((key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_K) {
        inboxSearch_();
        return true;
    }
    if (key->key() == Qt::Key_Escape && escape_()) return true;
    return QObject::eventFilter(watched, e);
}

}  // namespace tavik
