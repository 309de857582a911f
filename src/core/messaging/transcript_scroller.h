#pragma once
// The rules that keep a conversation's scrolling right, apart from any
// toolkit: hold the view on the newest message while the reader is at the
// bottom, keep the reading position still while older rows are inserted
// above, and ask the pane for older rows when the reader rests near the top
// or the header row stays in view. The toolkit side hands in a
// `ScrollSurface` and calls `scrolled()` / `resized()` from its own signals.
// Main thread only; delayed work reaches these objects through weak tokens,
// so a check that falls due after its owner is gone does nothing.
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace tavik {

// The result of one reveal step of the pane.
enum class TranscriptReveal {
    revealed,  // more rows were revealed
    waiting,   // every loaded row is shown, but older messages wait in the store
    done,      // everything is shown
};

// The scroll area as the scroller sees it, in content coordinates (y grows
// downwards; 0 is the top of the content).
class ScrollSurface {
public:
    virtual ~ScrollSurface() = default;
    // Whether scrolled content is in place.
    virtual bool hasContent() const = 0;
    // Whether the area is on screen.
    virtual bool shown() const = 0;
    // The top edge of the visible part.
    virtual double offset() const = 0;
    virtual double visibleHeight() const = 0;
    virtual double contentHeight() const = 0;
    virtual void scrollTo(double offset) = 0;
};

class TranscriptScroller {
public:
    static constexpr double kBottomSlack = 12;     // within this of the bottom counts as at the bottom
    static constexpr double kIdleDelay = 0.5;      // seconds of rest before the top check
    static constexpr double kPrependWindow = 0.6;  // seconds in which growth counts as rows above
    static constexpr double kPinTolerance = 0.5;   // the pin scrolls only when off by more than this

    TranscriptScroller(const Clock& clock, DelayScheduler& scheduler);
    ~TranscriptScroller();
    TranscriptScroller(const TranscriptScroller&) = delete;
    TranscriptScroller& operator=(const TranscriptScroller&) = delete;

    // Starts following `surface` (the same one again does nothing); then
    // notes the bottom and pokes.
    void attach(ScrollSurface* surface);
    // Forgets the surface, the pending check, the reveal step and any prepend.
    void detach();
    // (Re)starts the idle check: `kIdleDelay` from now.
    void poke();
    // Called just before rows are revealed above the visible ones.
    void willPrepend();
    // The surface's scroll position moved.
    void scrolled();
    // The content's height changed.
    void resized();

    // Whether the pane is the conversation in front; paging on idle waits while false.
    bool active = true;
    // The pane's reveal step.
    std::function<TranscriptReveal()> wantPage;

    ScrollSurface* surface() const { return surface_; }
    bool atBottom() const { return atBottom_; }
    double bottomGap() const { return bottomGap_; }
    bool prepending() const { return prepend_.has_value(); }

private:
    struct Prepend {
        double until;
        double lastH;
    };
    void noteBottom();
    void settled();
    double uptime() const;

    const Clock& clock_;
    DelayScheduler& scheduler_;
    ScrollSurface* surface_ = nullptr;
    std::optional<Prepend> prepend_;
    bool atBottom_ = true;
    double bottomGap_ = 0;
    // Each poke supersedes the pending check; the token dies with the scroller.
    unsigned long long idleGeneration_ = 0;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

// Asks for older rows while the header row is in view: first `kRecheck`
// after it came into view, then every 2 × `kRecheck` while it stays, never
// more often than `kRecheck`; it stops once the header has left the view.
class TopSentinel {
public:
    static constexpr double kRecheck = 0.12;

    TopSentinel(DelayScheduler& scheduler, std::function<void()> fire);
    ~TopSentinel();
    TopSentinel(const TopSentinel&) = delete;
    TopSentinel& operator=(const TopSentinel&) = delete;

    // A new measure of the header: its bottom edge relative to the top of
    // the visible part, and its height.
    void measured(double maxY, double height);
    bool pending() const { return pending_; }
    double lastMaxY() const { return lastMaxY_; }

private:
    void schedule();

    DelayScheduler& scheduler_;
    std::function<void()> fire_;
    double lastMaxY_ = -std::numeric_limits<double>::infinity();
    bool pending_ = false;
    std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace tavik
