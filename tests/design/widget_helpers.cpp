#include "widget_helpers.h"

#include <QElapsedTimer>
#include <QThread>

namespace tavik::test {

void pump(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    } while (t.elapsed() < ms);
}

}  // namespace tavik::test
