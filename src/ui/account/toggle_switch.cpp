#include "ui/account/toggle_switch.h"

#include "ui/design/motion.h"

#include <QPainter>
#include <QPainterPath>

namespace tavik {

ToggleSwitch::ToggleSwitch(const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), tint_(tint), knob_(new AnimatedValue(0, this)) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(knob_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::checkStateSet() { knob_->jump(isChecked() ? 1 : 0); }

void ToggleSwitch::nextCheckState() {
    QAbstractButton::nextCheckState();
    knob_->set(isChecked() ? 1 : 0, OSMotion::reduce() ? MotionCurve::linear(0) : MotionCurve::easeOut(0.15));
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double t = knob_->value();
    // The track blends from a light grey (off) to the tint (on).
    const QColor off(0, 0, 0, 28);
    QColor fill;
    fill.setRgbF(off.redF() + (tint_.redF() - off.redF()) * t, off.greenF() + (tint_.greenF() - off.greenF()) * t,
                 off.blueF() + (tint_.blueF() - off.blueF()) * t, off.alphaF() + (tint_.alphaF() - off.alphaF()) * t);
    if (!isEnabled()) p.setOpacity(0.5);
    QPainterPath capsule;
    capsule.addRoundedRect(track, track.height() / 2, track.height() / 2);
    p.fillPath(capsule, fill);
    const double d = track.height() - 4;
    const double x = track.left() + 2 + (track.width() - 4 - d) * t;
    const QRectF knob(x, track.top() + 2, d, d);
    p.setPen(QPen(QColor(0, 0, 0, 22), 0.5));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
}

}  // namespace tavik
