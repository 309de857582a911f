#include "ui/shell/room_host_view.h"

#include "core/shell/shell_model.h"
#include "ui/design/placeholder.h"

#include <QHash>
#include <QVBoxLayout>

namespace tavik {

RoomHostView::RoomHostView(ShellModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("tavik.native.room"));
    setAccessibleName(QStringLiteral("tavik.native.room"));
    new QVBoxLayout(this);
    show(model_.osSection.get());
    sectionWatch_ = model_.osSection.observe([this](const std::string& section) { show(section); });
}

QString RoomHostView::sectionTitle(const QString& key) {
    static const QHash<QString, QString> titles = {
        {"inbox", "Inbox"},       {"pipeline", "Leads"},   {"automations", "Automations"}, {"calendar", "Calendar"},
        {"payments", "Payments"}, {"links", "Links"},      {"analytics", "Analytics"},     {"team", "Team"},
        {"ask", "Ask Tavik"},     {"settings", "Settings"}};
    return titles.value(key, key);
}

void RoomHostView::show(const std::string& section) {
    const QString key = QString::fromStdString(section);
    auto* next = new Placeholder(QStringLiteral("square"), sectionTitle(key),
                                 QStringLiteral("This room (%1) isn't built yet.").arg(key), this);
    next->setAccessibleDescription(key);
    if (placeholder_) {
        delete layout()->replaceWidget(placeholder_, next);
        delete placeholder_;
    } else {
        layout()->addWidget(next);
    }
    placeholder_ = next;
    setAccessibleDescription(key);
}

}  // namespace tavik
