#include "ui/design/qt_main_thread.h"

#include "core/util/main_thread.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace tavik {

void QtMainThread::install() {
    MainThread::install([](std::function<void()> work) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
    });
}

}  // namespace tavik
