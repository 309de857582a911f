#include "core/shell/boot_veil_model.h"

#include "core/util/delay_scheduler.h"

namespace tavik {

BootVeilModel::BootVeilModel(DelayScheduler& scheduler, Inputs inputs)
    : scheduler_(scheduler), inputs_(std::move(inputs)) {}

void BootVeilModel::readyChanged(bool ready) {
    // Only a change restarts the work: a repeat keeps a fade in progress.
    if (lastReady_ == ready) return;
    lastReady_ = ready;
    const std::uint64_t mine = ++generation_;
    if (!ready) {
        scheduler_.after(kIndicatorDelay, [this, mine, alive = std::weak_ptr<char>(alive_)] {
            if (!alive.expired() && mine == generation_) showIndicator.set(true);
        });
        return;
    }
    if (leaving_ || inputs_.hold) return;
    leaving_ = true;
    if (transparent()) return;
    double d = inputs_.showsWorkspace ? 0.1 : 0.2;
    if (inputs_.reduceMotion || !showIndicator.get()) d = 0;
    if (inputs_.exitSlowMo >= 1) d *= inputs_.exitSlowMo;
    if (d <= 0) {
        onLift();
        return;
    }
    onFade(d);
    scheduler_.after(d, [this, mine, alive = std::weak_ptr<char>(alive_)] {
        if (!alive.expired() && mine == generation_) onLift();
    });
}

}  // namespace tavik
