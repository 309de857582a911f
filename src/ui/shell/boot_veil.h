#pragma once
// The full-window veil over the workspace while the program launches. It
// swallows every click while it is up (even when it draws nothing, on the way
// to the inbox), shows the launch scene, and fades out and lifts itself once
// the launch is ready.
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

private:
    BootVeilModel model_;
    TavikLaunchScene* scene_ = nullptr;
    QGraphicsOpacityEffect* fade_ = nullptr;
    Subscription readyWatch_;
    Subscription indicatorWatch_;
};

}  // namespace tavik
