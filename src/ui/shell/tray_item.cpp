#include "ui/shell/tray_item.h"

#include "ui/design/mark_art.h"

#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace tavik {

TrayItem* TrayItem::make(std::function<void()> show, std::function<void()> quit, QObject* parent) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return new TrayItem(std::move(show), std::move(quit), parent);
}

QIcon TrayItem::markIcon() {
    QIcon icon;
    for (double scale : {1.0, 2.0})
        if (auto image = MarkArt::shared().menuBarImage(scale)) icon.addPixmap(QPixmap::fromImage(*image));
    return icon.isNull() ? QApplication::windowIcon() : icon;
}

TrayItem::TrayItem(std::function<void()> show, std::function<void()> quit, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(markIcon(), this)) {
    auto* menu = new QMenu();
    menu->addAction(QStringLiteral("Show"), this, [show] { show(); });
    menu->addAction(QStringLiteral("Quit"), this, [quit] { quit(); });
    connect(this, &QObject::destroyed, menu, &QObject::deleteLater);
    icon_->setContextMenu(menu);
    icon_->setToolTip(QStringLiteral("Tavik"));
    connect(icon_, &QSystemTrayIcon::activated, this, [show](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger) show();
    });
    icon_->show();
}

}  // namespace tavik
