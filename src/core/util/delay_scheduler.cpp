#include "core/util/delay_scheduler.h"

#include <algorithm>

namespace tavik {

void ManualDelayScheduler::after(double seconds, std::function<void()> work) {
    queue_.push_back({now_ + std::max(0.0, seconds), counter_++, std::move(work)});
}

void ManualDelayScheduler::advance(double seconds) {
    const double end = now_ + seconds;
    for (;;) {
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Item& a, const Item& b) {
            return a.at < b.at || (a.at == b.at && a.order < b.order);
        });
        // A small tolerance keeps 16 ms steps from drifting past their slot.
        if (next == queue_.end() || next->at > end + 1e-9) break;
        Item item = std::move(*next);
        queue_.erase(next);
        now_ = std::max(now_, item.at);
        item.work();
    }
    now_ = end;
}

}  // namespace tavik
