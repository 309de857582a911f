#include "core/messaging/transcript_scroller.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavik {

TranscriptScroller::TranscriptScroller(const Clock& clock, DelayScheduler& scheduler)
    : clock_(clock), scheduler_(scheduler) {}

TranscriptScroller::~TranscriptScroller() { detach(); }

double TranscriptScroller::uptime() const {
    return std::chrono::duration<double>(clock_.steady().time_since_epoch()).count();
}

void TranscriptScroller::attach(ScrollSurface* surface) {
    if (surface == surface_) return;
    surface_ = surface;
    if (!surface_) return;
    noteBottom();
    poke();
}

void TranscriptScroller::detach() {
    ++idleGeneration_;
    wantPage = nullptr;
    prepend_.reset();
    surface_ = nullptr;
}

void TranscriptScroller::noteBottom() {
    if (!surface_ || !surface_->hasContent()) return;
    const double gap = surface_->contentHeight() - (surface_->offset() + surface_->visibleHeight());
    atBottom_ = gap <= kBottomSlack;
    if (atBottom_) bottomGap_ = std::max(gap, 0.0);
}

void TranscriptScroller::scrolled() {
    noteBottom();
    poke();
}

void TranscriptScroller::resized() {
    if (!surface_ || !surface_->hasContent()) return;
    const double height = surface_->contentHeight();
    if (prepend_ && prepend_->until > uptime()) {
        // Rows went in above: move down by the growth so the rows on screen stay put.
        const double grown = height - prepend_->lastH;
        prepend_->lastH = height;
        if (grown == 0) return;
        surface_->scrollTo(surface_->offset() + grown);
        return;
    }
    prepend_.reset();
    if (!atBottom_) return;
    const double target = std::max(height - surface_->visibleHeight() - bottomGap_, 0.0);
    if (std::abs(surface_->offset() - target) > kPinTolerance) surface_->scrollTo(target);
}

void TranscriptScroller::willPrepend() {
    if (!surface_ || !surface_->hasContent()) return;
    prepend_ = Prepend{uptime() + kPrependWindow, surface_->contentHeight()};
}

void TranscriptScroller::poke() {
    const auto generation = ++idleGeneration_;
    std::weak_ptr<char> alive = alive_;
    scheduler_.after(kIdleDelay, [this, alive, generation] {
        if (alive.expired() || generation != idleGeneration_) return;
        settled();
    });
}

void TranscriptScroller::settled() {
    if (!active || !surface_ || !surface_->shown() || !wantPage) return;
    if (!(surface_->offset() < 3 * surface_->visibleHeight())) return;
    // The step may detach or reveal; keep the closure alive while it runs.
    const auto step = wantPage;
    if (step() != TranscriptReveal::done) poke();
}

TopSentinel::TopSentinel(DelayScheduler& scheduler, std::function<void()> fire)
    : scheduler_(scheduler), fire_(std::move(fire)) {}

TopSentinel::~TopSentinel() = default;

void TopSentinel::measured(double maxY, double height) {
    if (!(height > 0)) return;
    lastMaxY_ = maxY;
    schedule();
}

void TopSentinel::schedule() {
    if (!(lastMaxY_ > 0) || pending_) return;
    pending_ = true;
    std::weak_ptr<char> alive = alive_;
    scheduler_.after(kRecheck, [this, alive] {
        if (alive.expired()) return;
        pending_ = false;
        if (!(lastMaxY_ > 0)) return;
        // Firing may rebuild the header and drop this sentinel.
        if (auto fire = fire_) fire();
        if (alive.expired()) return;
        scheduler_.after(kRecheck, [this, alive] {
            if (!alive.expired()) schedule();
        });
    });
}

}  // namespace tavik
