#include "core/messaging/inbox_list_timers.h"

#include "core/util/delay_scheduler.h"

namespace tavik {

InboxSearchDelivery::InboxSearchDelivery(DelayScheduler& scheduler, std::function<void(const std::string&)> deliver)
    : scheduler_(scheduler), deliver_(std::move(deliver)), generation_(std::make_shared<std::uint64_t>(0)) {}

// A delivery still waiting reaches the inbox after the field is gone, so the
// last text typed is never lost; the scheduled work holds what it needs.
InboxSearchDelivery::~InboxSearchDelivery() = default;

void InboxSearchDelivery::changed(const std::string& text) {
    const std::uint64_t mine = ++*generation_;
    pending_ = true;
    std::weak_ptr<std::uint64_t> generation = generation_;
    scheduler_.after(text.empty() ? 0 : kPause, [this, generation, mine, text, deliver = deliver_] {
        auto g = generation.lock();
        if (g && *g != mine) return;  // a later change owns the delivery
        if (g) pending_ = false;
        deliver(text);
    });
}

InboxPriorityRefresh::InboxPriorityRefresh(DelayScheduler& scheduler, std::function<bool()> shownAndActive,
                                           std::function<void()> reload)
    : scheduler_(scheduler),
      shownAndActive_(std::move(shownAndActive)),
      reload_(std::move(reload)),
      generation_(std::make_shared<std::uint64_t>(0)) {}

InboxPriorityRefresh::~InboxPriorityRefresh() { ++*generation_; }

void InboxPriorityRefresh::segmentIs(OSSegment segment) {
    if (segment_ == segment) return;
    segment_ = segment;
    ++*generation_;
    running_ = segment == OSSegment::priority;
    if (running_) arm();
}

void InboxPriorityRefresh::arm() {
    std::weak_ptr<std::uint64_t> generation = generation_;
    const std::uint64_t mine = *generation_;
    scheduler_.after(60, [this, generation, mine] {
        auto g = generation.lock();
        if (!g || *g != mine) return;  // cancelled: no reload
        if (shownAndActive_ && shownAndActive_()) reload_();
        arm();
    });
}

}  // namespace tavik
