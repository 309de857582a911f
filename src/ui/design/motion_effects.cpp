#include "ui/design/motion_effects.h"

#include "ui/design/design_environment.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace tavik {

SettleEffect::SettleEffect(QObject* parent) : QGraphicsEffect(parent) { setEnabled(false); }

void SettleEffect::setValues(const SettleValues& v) {
    if (v == values_) return;
    values_ = v;
    // Settled, the widget draws itself directly: an enabled effect would
    // render it through an offscreen pixmap on every repaint of anything
    // inside it.
    setEnabled(!(values_ == SettleValues{}));
    updateBoundingRect();
    update();
}

QRectF SettleEffect::boundingRectFor(const QRectF& rect) const {
    const LiftTransform t = liftTransform(values_.x, values_.y, values_.scale, rect.width(), rect.height());
    return QRectF(rect.left() + t.dx, rect.top() + t.dy, rect.width() * t.scale, rect.height() * t.scale).united(rect);
}

void SettleEffect::draw(QPainter* painter) {
    if (values_.alpha <= 0) return;
    QPoint offset;
    QPixmap pm = sourcePixmap(Qt::DeviceCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pm.isNull()) return;
    // The offset is in the painter's world units; the pixmap carries the
    // device's pixel ratio (2 on a HiDPI screen or a 2x image) and is drawn
    // at its logical size, so both line up at any ratio.
    const QRectF src = sourceBoundingRect(Qt::LogicalCoordinates);
    const LiftTransform t = liftTransform(values_.x, values_.y, values_.scale, src.width(), src.height());
    painter->save();
    painter->setOpacity(painter->opacity() * values_.alpha);
    painter->setWorldTransform(QTransform());
    QTransform move;
    move.translate(offset.x() + t.dx, offset.y() + t.dy);
    move.scale(t.scale, t.scale);
    painter->setTransform(move);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawPixmap(0, 0, pm);
    painter->restore();
}

Arrive* Arrive::attach(QWidget* w, int index, int cap, bool insertion) {
    return new Arrive(w, index, cap, insertion, false);
}

Arrive* Arrive::attachGroup(QWidget* w, int index) {
    // Nested arrivals inside a group do not wait for the room.
    DesignEnvironment::setRoomReleased(w, std::nullopt);
    return new Arrive(w, index, 14, false, true);
}

Arrive::Arrive(QWidget* w, int index, int cap, bool insertion, bool group)
    : QObject(w),
      widget_(w),
      effect_(new SettleEffect(w)),
      index_(index),
      cap_(cap),
      insertion_(insertion),
      group_(group),
      y_(new AnimatedValue(0, w)),
      alpha_(new AnimatedValue(1, w)) {
    w->setGraphicsEffect(effect_);
    w->installEventFilter(this);
    auto push = [this] { effect_->setValues(current()); };
    connect(y_, &AnimatedValue::changed, this, push);
    connect(alpha_, &AnimatedValue::changed, this, push);
    evaluate(true);
}

SettleValues Arrive::current() const { return SettleValues{0, y_->value(), 1, alpha_->value()}; }

void Arrive::evaluate(bool first) {
    if (!widget_) return;
    ArriveInputs in;
    in.index = index_;
    in.cap = cap_;
    in.insertion = insertion_ && first;
    // A group reads the room of its surroundings; what it sets applies inside.
    const QWidget* from = group_ ? widget_->parentWidget() : widget_.data();
    in.roomReleased = from ? DesignEnvironment::roomReleased(from) : std::nullopt;
    in.launchReady = DesignEnvironment::launchReady(widget_);
    in.startupDecode = DesignEnvironment::startupDecode(widget_);
    in.systemReduce = OSMotion::reduce();
    in.reduceMotion = in.systemReduce;
    const bool wasPending = look_.pending;
    look_ = arriveLook(in);
    if (look_.pending) {
        // Going back to pending is not animated.
        y_->jump(look_.settle.y);
        alpha_->jump(0);
    } else if (first && look_.insertionFrom) {
        y_->jump(look_.insertionFrom->y);
        alpha_->jump(look_.insertionFrom->alpha);
        y_->set(0, OSMotion::land().delayed(look_.insertionDelay));
        alpha_->set(1, OSMotion::land().delayed(look_.insertionDelay));
    } else if (wasPending) {
        // Let go: rise into place with the land spring, fade in over 0.14 s.
        y_->set(0, OSMotion::land().delayed(look_.delay));
        alpha_->set(1, OSMotion::fade().delayed(look_.delay));
    } else {
        y_->jump(0);
        alpha_->jump(1);
    }
    effect_->setValues(current());
}

bool Arrive::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget_ && event->type() == DesignEnvironment::changedEvent()) evaluate(false);
    return false;
}

LocalArrival* LocalArrival::attach(QWidget* w) { return new LocalArrival(w); }

LocalArrival::LocalArrival(QWidget* w)
    : QObject(w),
      widget_(w),
      effect_(new SettleEffect(w)),
      y_(new AnimatedValue(0, w)),
      alpha_(new AnimatedValue(1, w)) {
    w->setGraphicsEffect(effect_);
    w->installEventFilter(this);
    auto push = [this] { effect_->setValues(SettleValues{0, y_->value(), 1, alpha_->value()}); };
    connect(y_, &AnimatedValue::changed, this, push);
    connect(alpha_, &AnimatedValue::changed, this, push);
    apply();
}

void LocalArrival::apply() {
    if (!widget_) return;
    const bool reduce = OSMotion::reduce();
    const LocalArrivalLook look = localArrivalLook(ready_, reduce, DesignEnvironment::roomReleased(widget_));
    const MotionCurve curve = look.animated ? OSMotion::arrive() : MotionCurve::linear(0);
    y_->set(look.y, ready_ ? curve : MotionCurve::linear(0));
    alpha_->set(look.opacity, ready_ ? curve : MotionCurve::linear(0));
    effect_->setValues(SettleValues{0, y_->value(), 1, alpha_->value()});
}

bool LocalArrival::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_) return false;
    if (event->type() == QEvent::Show && !ready_) {
        // Draw once lowered and dimmed, then become ready on the next turn.
        QTimer::singleShot(0, this, [this] {
            ready_ = true;
            apply();
        });
    } else if (event->type() == QEvent::Hide) {
        // A view that comes back arrives again.
        ready_ = false;
        apply();
    } else if (event->type() == DesignEnvironment::changedEvent()) {
        apply();
    }
    return false;
}

ContentRefresh* ContentRefresh::attach(QWidget* w) { return new ContentRefresh(w); }

ContentRefresh::ContentRefresh(QWidget* w)
    : QObject(w), widget_(w), effect_(new SettleEffect(w)), alpha_(new AnimatedValue(1, w)) {
    w->setGraphicsEffect(effect_);
    connect(alpha_, &AnimatedValue::changed, this, [this](double a) { effect_->setValues(SettleValues{0, 0, 1, a}); });
}

void ContentRefresh::keyChanged() {
    const bool reduce = OSMotion::reduce();
    const MotionCurve step = contentRefreshStep(reduce);
    // Two quick steps: down to the dip, then back to full.
    alpha_->set(contentRefreshOpacity(true, reduce), step);
    QTimer::singleShot(int(step.total() * 1000), this,
                       [this, step, reduce] { alpha_->set(contentRefreshOpacity(false, reduce), step); });
}

}  // namespace tavik
