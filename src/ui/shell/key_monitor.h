#pragma once
// Keys the whole program answers wherever the focus is: Ctrl+K (with any
// other modifiers) jumps to the inbox's search, and Escape closes the
// top-most open panel of the shell, passing on when nothing was open.
#include <QObject>

#include <functional>

namespace tavik {

class KeyMonitor : public QObject {
public:
    // `escape` answers whether it closed something.
    KeyMonitor(std::function<void()> inboxSearch, std::function<bool()> escape, QObject* parent = nullptr);
    // Watches every key press of the application.
    void install();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::function<void()> inboxSearch_;
    std::function<bool()> escape_;
};

}  // namespace tavik
