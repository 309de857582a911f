#include "support/qt/shots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace tavik::test {

QString shotsDir(const QString& folder) {
    QString dir = QStringLiteral(TAVIK_SHOTS_DIR);
    if (!folder.isEmpty()) dir = QFileInfo(dir).dir().filePath(folder);
    QDir().mkpath(dir);
    return dir;
}

QImage saveShot(QWidget* w, const QString& name, double scale, const QString& folder) {
    w->ensurePolished();
    if (w->layout()) w->layout()->activate();
    if (w->size().isEmpty()) w->resize(w->sizeHint());
    // Render at the requested ratio regardless of the screen: that is what a
    // window on a high-density screen would draw.
    QImage img(QSize(int(std::ceil(w->width() * scale)), int(std::ceil(w->height() * scale))),
               QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(scale);
    // The light look's page colour behind whatever the widget leaves clear.
    img.fill(Qt::white);
    w->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    QString suffix = scale == 1.0 ? QStringLiteral("@1x") : QStringLiteral("@%1x").arg(scale);
    // The same tests also run on a real X server: its pictures sit beside
    // the offscreen ones, named by the platform.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen")) suffix.prepend(QLatin1Char('-') + platform);
    img.save(shotsDir(folder) + "/" + name + suffix + ".png");
    return img;
}

bool saveCardShot(const QImage& image, const QString& name) {
    return image.save(shotsDir(QStringLiteral("board-shots")) + "/" + name + ".png");
}

}  // namespace tavik::test
