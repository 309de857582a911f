#include "ui/shell/boot_veil.h"

#include "ui/shell/launch_scene.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace tavik {

BootVeil::BootVeil(DelayScheduler& scheduler, BootVeilModel::Inputs inputs, const Observed<bool>& ready,
                   std::function<void()> lift, QWidget* parent)
    : QWidget(parent), model_(scheduler, std::move(inputs)), fade_(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("tavik.native.veil"));
    // The veil keeps every click, even while it draws nothing.
    setProperty("tavikChromeSurface", true);
    fade_->setOpacity(1.0);
    setGraphicsEffect(fade_);
    if (!model_.transparent()) {
        scene_ = new TavikLaunchScene(this);
        scene_->setReady(ready.get());
    }
    model_.onLift = std::move(lift);
    model_.onFade = [this](double seconds) {
        auto* animation = new QPropertyAnimation(fade_, "opacity", this);
        animation->setDuration(int(seconds * 1000));
        animation->setStartValue(1.0);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    };
    indicatorWatch_ = model_.showIndicator.observe([this](bool show) {
        if (scene_) scene_->setShowIndicator(show);
    });
    readyWatch_ = ready.observe([this](bool now) {
        if (scene_) scene_->setReady(now);
        model_.readyChanged(now);
    });
    model_.readyChanged(ready.get());
}

double BootVeil::opacity() const { return fade_->opacity(); }

void BootVeil::resizeEvent(QResizeEvent*) {
    if (scene_) scene_->setGeometry(rect());
}

}  // namespace tavik
