#pragma once
// The tray item that keeps a closed window reachable: Show brings the window
// back, Quit ends the program. Made only where the desktop has a tray.
// It shows the brand mark in its own colours.
#include <QIcon>
#include <QObject>

#include <functional>

class QSystemTrayIcon;

namespace tavik {

class TrayItem : public QObject {
public:
    // Null when the desktop offers no tray.
    static TrayItem* make(std::function<void()> show, std::function<void()> quit, QObject* parent);
    // The brand mark at 22 x 22 points (sharp at scale 1 and 2); the window's
    // icon when the mark is missing.
    static QIcon markIcon();

private:
    TrayItem(std::function<void()> show, std::function<void()> quit, QObject* parent);
    QSystemTrayIcon* icon_;
};

}  // namespace tavik
