#include "ui/shell/boot_veil.h"

#include "ui/shell/launch_scene.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

namespace tavik {

BootVeil::BootVeil(DelayScheduler& scheduler, BootVeilModel::Inputs inputs, const Observed<bool>& ready,
                   std::function<void()> lift, QWidget* parent)
    : QWidget(parent), model_(scheduler, inputs), fade_(new QGraphicsOpacityEffect(this)) {
    setObjectName(QStringLiteral("tavik.native.veil"));
    // The veil keeps every click, even while it draws nothing.
    setProperty("tavikChromeSurface", true);
    fade_->setOpacity(1.0);
    setGraphicsEffect(fade_);
    if (!model_.transparent()) {
        LaunchSceneInputs scene;
        scene.ready = ready.get();
        scene.showIndicator = model_.showIndicator.get();
        scene.showsWorkspace = inputs.showsWorkspace;
        scene.selection = inputs.selection;
        scene.fullScreen = fullScreen();
        scene_ = new TavikLaunchScene(scene, this);
        if (window() != this) window()->installEventFilter(this);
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

bool BootVeil::fullScreen() const { return window() != this && window()->isFullScreen(); }

bool BootVeil::eventFilter(QObject* watched, QEvent* event) {
    if (scene_ && watched == window() && event->type() == QEvent::WindowStateChange)
        scene_->setFullScreen(fullScreen());
    return QWidget::eventFilter(watched, event);
}

void BootVeil::showEvent(QShowEvent*) {
    // The veil may have been put into its window after it was built.
    if (!scene_ || window() == this) return;
    window()->removeEventFilter(this);
    window()->installEventFilter(this);
    scene_->setFullScreen(fullScreen());
}

void BootVeil::resizeEvent(QResizeEvent*) {
    if (scene_) scene_->setGeometry(rect());
}

}  // namespace tavik
