#pragma once
// A number that moves towards its target along one of the kit's motion
// curves and asks its widget to repaint on every step. Setting a target
// without a curve (or an instant one) jumps.
#include "ui/design/motion.h"

#include <QObject>
#include <QPointer>
#include <QVariantAnimation>

class QWidget;

namespace tavik {

class AnimatedValue : public QObject {
    Q_OBJECT
public:
    AnimatedValue(double initial, QWidget* owner);

    double value() const { return value_; }
    double target() const { return target_; }
    bool running() const;

    void set(double target, const MotionCurve& curve);
    void jump(double target);

signals:
    void changed(double value);
    void finished();

private:
    double value_;
    double target_;
    QPointer<QWidget> owner_;
    QVariantAnimation* animation_;
    MotionCurve curve_{};
    double from_ = 0;
};

}  // namespace tavik
