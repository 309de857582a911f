#include "ui/shell/room_host_view.h"

#include "core/shell/shell_model.h"
#include "core/team/os_world.h"
#include "ui/design/placeholder.h"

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
    const auto world = OSWorld::fromRawValue(key.toStdString());
    if (!world) return key;
    const std::string_view title = world->title();
    return QString::fromUtf8(title.data(), qsizetype(title.size()));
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
