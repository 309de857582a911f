#include "ui/design/ax_lean.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace tavik {

namespace {

constexpr const char* kAxLeanLabelProperty = "tavik.axLeanLabel";

// The row as one element: its own label and no children.
class AxLeanInterface : public QAccessibleWidget {
public:
    explicit AxLeanInterface(QWidget* row) : QAccessibleWidget(row, QAccessible::Client) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) return AXLean::label(widget());
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* axLeanFactory(const QString&, QObject* object) {
    auto* row = qobject_cast<QWidget*>(object);
    if (!row || !row->property(kAxLeanLabelProperty).isValid()) return nullptr;
    return new AxLeanInterface(row);
}

}  // namespace

void AXLean::apply(QWidget* row, const QString& label) {
    static const bool installed = [] {
        QAccessible::installFactory(axLeanFactory);
        return true;
    }();
    (void)installed;
    const bool wasLean = row->property(kAxLeanLabelProperty).isValid();
    row->setProperty(kAxLeanLabelProperty, label);
    row->setAccessibleName(label);
    if (wasLean) {
        QAccessibleEvent changed(row, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
        return;
    }
    // An element made for the row before it turned lean would keep showing
    // the children; drop it so the next question builds the lean one.
    QAccessibleInterface* existing = QAccessible::queryAccessibleInterface(row);
    if (existing && !dynamic_cast<AxLeanInterface*>(existing)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(existing));
    }
}

QString AXLean::label(const QWidget* row) { return row->property(kAxLeanLabelProperty).toString(); }

}  // namespace tavik
