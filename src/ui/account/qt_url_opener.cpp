#include "ui/account/qt_url_opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QThread>
#include <QUrl>

namespace tavik {

bool QtUrlOpener::open(const std::string& url) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    if (!address.isValid() || address.scheme().isEmpty()) return false;
    auto* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) return QDesktopServices::openUrl(address);
    // The desktop services belong to the GUI thread; a caller elsewhere waits for its answer.
    bool opened = false;
    QMetaObject::invokeMethod(
        app, [&] { opened = QDesktopServices::openUrl(address); }, Qt::BlockingQueuedConnection);
    return opened;
}

}  // namespace tavik
