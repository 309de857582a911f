#include "ui/design/scrims.h"

#include <QLinearGradient>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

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

HeaderScrimOverlay::HeaderScrimOverlay(QColor backdrop, double ramp, std::function<double()> headerHeight,
                                       QWidget* parent)
    : QWidget(parent), backdrop_(backdrop), ramp_(ramp), headerHeight_(std::move(headerHeight)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QString());
}

int HeaderScrimOverlay::reach() const { return int(std::ceil(std::max(0.0, headerHeight_()) + ramp_)); }

void HeaderScrimOverlay::paintEvent(QPaintEvent*) {
    const double header = std::max(0.0, headerHeight_());
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), header), backdrop_);
    // The header mask's ramp is linear: the backdrop thins out along it.
    QLinearGradient fade(0, header, 0, header + ramp_);
    QColor clear = backdrop_;
    clear.setAlpha(0);
    fade.setColorAt(0, backdrop_);
    fade.setColorAt(1, clear);
    p.fillRect(QRectF(0, header, width(), ramp_), fade);
}

void ScrimEffect::draw(QPainter* painter) {
    QPoint offset;
    QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pm.isNull()) return;
    // The pixmap carries the device's pixel ratio; the offset is in the
    // painter's world units. The mask is cut into the pixmap itself, one
    // device row at a time, and only where it hides something: a header's
    // fade touches the top rows alone, so the rest costs nothing.
    const double dpr = pm.devicePixelRatioF();
    const int rows = pm.height();
    const double width = pm.width() / dpr;
    const double h = rows / dpr;
    {
        QPainter mp(&pm);
        mp.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        for (int row = 0; row < rows; ++row) {
            const double keep = std::clamp(mask_((row + 0.5) / dpr, h), 0.0, 1.0);
            const int alpha = int(std::lround(keep * 255));
            if (alpha >= 255) continue;
            mp.fillRect(QRectF(0, row / dpr, width, 1 / dpr), QColor(0, 0, 0, alpha));
        }
    }
    painter->save();
    painter->setWorldTransform(QTransform());
    painter->drawPixmap(offset, pm);
    painter->restore();
}

}  // namespace tavik
