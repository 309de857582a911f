#include "ui/account/busy_indicator.h"

#include <QPainter>
#include <QTimer>

namespace tavik {
namespace {
constexpr int kSpokes = 8;
}  // namespace

BusyIndicator::BusyIndicator(const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color), timer_(new QTimer(this)) {
    setFixedSize(sizeHint());
    timer_->setInterval(1000 / kSpokes);
    connect(timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % kSpokes;
        update();
    });
    // Hidden but keeping its place, so the row does not jump.
    QSizePolicy policy = sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    setSizePolicy(policy);
    hide();
}

void BusyIndicator::setBusy(bool busy) {
    busy_ = busy;
    setVisible(busy);
    if (busy)
        timer_->start();
    else
        timer_->stop();
}

void BusyIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(QRectF(rect()).center());
    const double outer = width() / 2.0 - 1;
    for (int i = 0; i < kSpokes; ++i) {
        QColor c = color_;
        // The spoke at the current step is darkest; the ones it passed fade behind it.
        const int age = (step_ - i + kSpokes) % kSpokes;
        c.setAlphaF(float(c.alphaF() * (1.0 - 0.8 * age / kSpokes)));
        p.setPen(QPen(c, 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer));
        p.rotate(360.0 / kSpokes);
    }
}

}  // namespace tavik
