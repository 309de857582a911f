#include "ui/design/focus_release.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace tavik {

namespace {

QPointer<FocusRelease>& installedRelease() {
    static QPointer<FocusRelease> watch;
    return watch;
}

bool editableTextView(const QWidget* w) {
    if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return false;
}

bool textField(const QWidget* w) {
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)) return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

// The text field or editable text view a click on `w` lands in: text views
// take clicks on their viewport.
bool landsInText(const QWidget* w) {
    if (!w) return false;
    if (textField(w) || editableTextView(w)) return true;
    const QWidget* parent = w->parentWidget();
    return parent && editableTextView(parent) && static_cast<const QAbstractScrollArea*>(parent)->viewport() == w;
}

// The control that owns the focus: the line edit inside a spin box or an
// editable combo box belongs to it.
const QWidget* focusOwner(const QWidget* focus) {
    const QWidget* parent = focus->parentWidget();
    if (qobject_cast<const QLineEdit*>(focus) && parent &&
        (qobject_cast<const QAbstractSpinBox*>(parent) || qobject_cast<const QComboBox*>(parent)))
        return parent;
    return focus;
}

}  // namespace

FocusRelease::FocusRelease(QObject* parent) : QObject(parent) {}

void FocusRelease::install() {
    auto& watch = installedRelease();
    if (watch || !qApp) return;
    watch = new FocusRelease(qApp);
    qApp->installEventFilter(watch);
}

bool FocusRelease::eventFilter(QObject* watched, QEvent* event) {
    // The press reaches its widget first as a spontaneous event; the copies
    // Qt hands up to the parents when a widget ignores it are not, so each
    // click is looked at once, where it landed.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched->isWidgetType() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        release(static_cast<QWidget*>(watched));
    }
    return false;
}

void FocusRelease::release(QWidget* hit) {
    QWidget* window = hit->window();
    const QWidget* focus = window->focusWidget();
    if (!focus || !(textField(focus) || editableTextView(focus))) return;
    // A click into text moves the focus by the normal route.
    if (landsInText(hit)) return;
    const QWidget* owner = focusOwner(focus);
    if (hit == owner || owner->isAncestorOf(hit)) return;
    // No widget keeps the focus: the window holds it itself.
    window->focusWidget()->clearFocus();
    window->setFocus(Qt::OtherFocusReason);
}

}  // namespace tavik
