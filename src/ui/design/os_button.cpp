#include "ui/design/os_button.h"

#include "core/util/hover_gate.h"
#include "ui/design/design_environment.h"
#include "ui/design/os.h"

#include <QEnterEvent>
#include <QPainter>

namespace tavik {

OSButton::OSButton(QWidget* parent)
    : QAbstractButton(parent), scale_(new AnimatedValue(1, this)), surface_(new AnimatedValue(0, this)) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::pressed, this, &OSButton::refresh);
    connect(this, &QAbstractButton::released, this, &OSButton::refresh);
}

void OSButton::usePress() {
    feel_ = Feel::press;
    refresh();
}

void OSButton::useFeedback(const FeedbackStyle& style) {
    feel_ = Feel::feedback;
    feedback_ = style;
    refresh();
}

void OSButton::setLabelPainter(std::function<void(QPainter&, const QRectF&)> painter) {
    painter_ = std::move(painter);
    update();
}

double OSButton::labelOpacity() const {
    if (feel_ == Feel::press) return pressLook(isEnabled(), false, false).opacity;
    return feedbackLabelOpacity(isEnabled(), feedback_.dimsDisabled);
}

void OSButton::paintLabel(QPainter& p, const QRectF& rect) {
    if (painter_) painter_(p, rect);
}

void OSButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setOpacity(labelOpacity());
    if (feel_ == Feel::press) {
        const double s = scale_->value();
        p.translate(r.center());
        p.scale(s, s);
        p.translate(-r.center());
        paintLabel(p, r);
        return;
    }
    paintLabel(p, r);
    const double a = surface_->value();
    if (a > 0) {
        p.setOpacity(1);
        QColor ink = feedbackInk(feedback_.tint, DesignEnvironment::onCharcoal(this),
                                 DesignEnvironment::resolve(OS::text(), this));
        ink.setAlphaF(ink.alphaF() * float(a));
        p.setPen(Qt::NoPen);
        p.fillPath(feedback_.shape.path(r), ink);
    }
}

void OSButton::enterEvent(QEnterEvent* e) {
    QAbstractButton::enterEvent(e);
    // A pointer that only passes by during a scroll lights nothing.
    setHovering(isEnabled() && HoverGate::allow(true));
}

void OSButton::leaveEvent(QEvent* e) {
    QAbstractButton::leaveEvent(e);
    setHovering(false);
}

void OSButton::changeEvent(QEvent* e) {
    QAbstractButton::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) {
        // Losing the enabled state drops the hover at once; regaining it
        // waits for the pointer to come in again.
        if (!isEnabled()) setHovering(false);
        refresh();
    }
}

bool OSButton::hitButton(const QPoint& pos) const {
    if (!hitShape_) return rect().contains(pos);
    return hitShape_->path(QRectF(rect())).contains(QPointF(pos));
}

void OSButton::setHovering(bool on) {
    if (hovering_ == on) return;
    hovering_ = on;
    refresh();
    emit hoverChanged(on);
}

void OSButton::refresh() {
    const bool reduce = OSMotion::reduce();
    const bool down = isDown();
    if (feel_ == Feel::press) {
        const PressLook look = pressLook(isEnabled(), down, reduce);
        scale_->set(look.scale, look.animated ? OSMotion::slide() : MotionCurve::linear(0));
        surface_->jump(0);
    } else {
        const bool hovered = feedback_.hover && hovering_;
        const double target = feedbackSurfaceOpacity(isEnabled(), hovered, down);
        // Press changes move faster than hover changes.
        const MotionCurve curve =
            reduce ? MotionCurve::linear(0) : MotionCurve::easeOut(down != wasDown_ ? 0.08 : 0.12);
        surface_->set(target, curve);
        scale_->jump(1);
    }
    wasDown_ = down;
    update();
}

}  // namespace tavik
