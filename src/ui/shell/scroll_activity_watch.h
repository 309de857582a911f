#pragma once
// The application-wide watch behind the scroll and pointer times: an event
// filter on the application that stamps scroll-wheel events, pointer moves
// and left-button drags into a `ScrollActivity` and hands every event on
// unchanged. While it lives, the design kit's hover feedback follows the
// activity's hover rule, so rows and small controls do not light up under a
// pointer that is only passing by during a scroll or a camera move.
#include <QObject>

namespace tavik {

class ScrollActivity;

class ScrollActivityWatch : public QObject {
    Q_OBJECT
public:
    // Needs the QApplication. One watch at a time: going, it puts the kit's
    // default hover back.
    explicit ScrollActivityWatch(ScrollActivity& activity, QObject* parent = nullptr);
    ~ScrollActivityWatch() override;

    // The program's watch over `ScrollActivity::shared()`, made once for the
    // life of the application; a second call answers the first watch.
    static ScrollActivityWatch* installEventWatch();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScrollActivity& activity_;
};

}  // namespace tavik
