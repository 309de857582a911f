#pragma once
// The full-window veil over the workspace while the program launches. It
// swallows every click while it is up (even when it draws nothing, on the way
// to the inbox), shows the launch scene, and fades out and lifts itself once
// the launch is ready. The scene learns from the veil whether the workspace
// follows, the section it opens on and whether the window is in full screen.
#include "core/shell/boot_veil_model.h"
#include "core/util/subscription.h"

#include <QWidget>

#include <functional>
#include <memory>

class QGraphicsOpacityEffect;

namespace tavik {

class TavikLaunchScene;

class BootVeil : public QWidget {
public:
    // `ready` is the launch's readiness; `lift` lifts the veil.
    BootVeil(DelayScheduler& scheduler, BootVeilModel::Inputs inputs, const Observed<bool>& ready,
             std::function<void()> lift, QWidget* parent = nullptr);

    const BootVeilModel& model() const { return model_; }
    TavikLaunchScene* scene() const { return scene_; }
    double opacity() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    void showEvent(QShowEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fullScreen() const;

    BootVeilModel model_;
    TavikLaunchScene* scene_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    Subscription readyWatch_;
    Subscription indicatorWatch_;
};

}  // namespace tavik
