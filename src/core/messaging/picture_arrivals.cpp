#include "core/messaging/picture_arrivals.h"

#include "core/util/delay_scheduler.h"

namespace tavik {

PictureArrivals& PictureArrivals::shared() {
    static PictureArrivals arrivals;
    return arrivals;
}

void PictureArrivals::bump() {
    if (!scheduler_) {
        tick_.set(tick_.get() + 1);
        return;
    }
    if (scheduled_) return;
    scheduled_ = true;
    scheduler_->after(kCoalesceSeconds, [this] {
        scheduled_ = false;
        tick_.set(tick_.get() + 1);
    });
}

}  // namespace tavik
