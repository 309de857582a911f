#include "ui/design/scrims.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace tavik {

double ScrimMask::header(double y, double header, double ramp, bool cut) {
    if (!cut) return 1;
    if (y < header) return 0;
    if (ramp <= 0) return 1;  // a hard edge right below the header
    return std::clamp((y - header) / ramp, 0.0, 1.0);
}

double ScrimMask::edges(double y, double height, double top, double bottom, double tail) {
    double a = 1;
    if (top > 0 && y < top) a = std::min(a, tail + (1 - tail) * std::clamp(y / top, 0.0, 1.0));
    const double fromBottom = height - y;
    if (bottom > 0 && fromBottom < bottom)
        a = std::min(a, tail + (1 - tail) * std::clamp(fromBottom / bottom, 0.0, 1.0));
    return a;
}

ScrimEffect::ScrimEffect(Mask mask, QObject* parent) : QGraphicsEffect(parent), mask_(std::move(mask)) {}

ScrimEffect* ScrimEffect::headerScrim(QWidget* content, double ramp, bool cut, std::function<double()> headerHeight) {
    auto* e = new ScrimEffect(
        [ramp, cut, headerHeight](double y, double) {
            return ScrimMask::header(y, headerHeight ? headerHeight() : 0, ramp, cut);
        },
        content);
    content->setGraphicsEffect(e);
    return e;
}

ScrimEffect* ScrimEffect::edgeScrims(QWidget* content, double top, double bottom, double tail) {
    auto* e = new ScrimEffect(
        [top, bottom, tail](double y, double h) { return ScrimMask::edges(y, h, top, bottom, tail); }, content);
    content->setGraphicsEffect(e);
    return e;
}

void ScrimEffect::draw(QPainter* painter) {
    QPoint offset;
    QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pm.isNull()) return;
    const double dpr = pm.devicePixelRatioF();
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double h = img.height() / dpr;
    {
        QPainter mp(&img);
        mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        // One mask row per device row.
        for (int row = 0; row < img.height(); ++row) {
            const double y = (row + 0.5) / dpr;
            QColor keep(0, 0, 0);
            keep.setAlphaF(float(std::clamp(mask_(y, h), 0.0, 1.0)));
            mp.fillRect(QRect(0, row, img.width(), 1), keep);
        }
    }
    img.setDevicePixelRatio(1);  // drawn in device pixels below
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawImage(offset, img);
    painter->restore();
}

}  // namespace tavik
