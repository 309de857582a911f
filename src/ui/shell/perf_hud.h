#pragma once
// The performance read-out at the bottom of the window while the performance
// panel is open: frames per second, frames drawn and whether the frame link
// is parked, as the shell model's metrics hold them.
#include "core/util/subscription.h"

#include <QLabel>

namespace tavik {

class ShellModel;

class PerfHUD : public QLabel {
public:
    explicit PerfHUD(ShellModel& model, QWidget* parent = nullptr);

    // The text shown for the current metrics.
    QString readout() const;

private:
    void refresh();

    ShellModel& model_;
    Subscription watches_[5];
};

}  // namespace tavik
