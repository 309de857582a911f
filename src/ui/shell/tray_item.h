#pragma once
// The tray item that keeps a closed window reachable: Show brings the window
// back, Quit ends the program. Made only where the desktop has a tray.
#include <QObject>

#include <functional>

class QSystemTrayIcon;

namespace tavik {

class TrayItem : public QObject {
public:
    // Null when the desktop offers no tray.
    static TrayItem* make(std::function<void()> show, std::function<void()> quit, QObject* parent);

private:
    TrayItem(std::function<void()> show, std::function<void()> quit, QObject* parent);
    QSystemTrayIcon* icon_;
};

}  // namespace tavik
