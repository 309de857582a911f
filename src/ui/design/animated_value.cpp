#include "ui/design/animated_value.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tavik {

AnimatedValue::AnimatedValue(double initial, QWidget* owner)
    : QObject(owner), value_(initial), target_(initial), owner_(owner), animation_(new QVariantAnimation(this)) {
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        // The animation runs linearly through the curve's total time; the
        // curve maps that time to progress.
        const double t = v.toDouble() * curve_.total();
        value_ = from_ + (target_ - from_) * curve_.progress(t);
        if (owner_) owner_->update();
        emit changed(value_);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        value_ = target_;
        if (owner_) owner_->update();
        emit changed(value_);
        emit finished();
    });
}

bool AnimatedValue::running() const { return animation_->state() == QAbstractAnimation::Running; }

void AnimatedValue::set(double target, const MotionCurve& curve) {
    if (target == target_ && !running()) {
        if (value_ != target) jump(target);
        return;
    }
    if (curve.instant() && curve.delay <= 0) {
        jump(target);
        return;
    }
    animation_->stop();
    from_ = value_;
    target_ = target;
    curve_ = curve;
    animation_->setDuration(std::max(1, static_cast<int>(std::lround(curve.total() * 1000))));
    animation_->start();
}

void AnimatedValue::jump(double target) {
    animation_->stop();
    target_ = target;
    value_ = target;
    if (owner_) owner_->update();
    emit changed(value_);
}

}  // namespace tavik
