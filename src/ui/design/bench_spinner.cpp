#include "ui/design/bench_spinner.h"

#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace tavik {

BenchSpinner::BenchSpinner(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    turn_->setStartValue(0.0);
    turn_->setEndValue(360.0);
    turn_->setDuration(kTurnMs);
    turn_->setEasingCurve(QEasingCurve::Linear);
    turn_->setLoopCount(-1);
    connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

double BenchSpinner::angle() const { return spin_ ? turn_->currentValue().toDouble() : 0.0; }

void BenchSpinner::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    spin_ = true;
    if (turn_->state() == QAbstractAnimation::Paused)
        turn_->resume();
    else if (turn_->state() == QAbstractAnimation::Stopped)
        turn_->start();
}

void BenchSpinner::hideEvent(QHideEvent* e) {
    // Off screen nothing needs to move; it carries on where it was when shown again.
    if (turn_->state() == QAbstractAnimation::Running) turn_->pause();
    QWidget::hideEvent(e);
}

void BenchSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(DesignEnvironment::resolve(OS::text(), this), kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The arc starts at three o'clock and runs clockwise; the stroke is kept
    // inside the 11-point frame, which clips what lies outside it.
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.rotate(angle());
    const double r = kSize / 2.0 - kLineWidth / 2;
    const QRectF circle(-r, -r, 2 * r, 2 * r);
    QPainterPath arc;
    arc.arcMoveTo(circle, 0);
    arc.arcTo(circle, 0, -360.0 * kArcEnd);
    p.drawPath(arc);
}

}  // namespace tavik
