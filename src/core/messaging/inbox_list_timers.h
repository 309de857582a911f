#pragma once
// The two timers of the conversation column, on an injected scheduler so
// tests move time themselves.
//
// `InboxSearchDelivery` hands typed text to the inbox 0.12 s after the last
// keystroke (an empty text on the next turn), so a burst of typing rebuilds
// the inbox once. A later change cancels the waiting delivery.
//
// `InboxPriorityRefresh` asks the inbox for a full reload every 60 s while
// the "Needs attention" segment is chosen, and only while the inbox is on
// screen and the program active. Choosing another segment, or the owner
// going away, stops it; a stopped timer never reloads.
#include "core/messaging/os_segment.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavik {

class DelayScheduler;

// Posted (without details) when the inbox should move the keyboard focus
// into its search field; the field answering Ctrl+K takes it.
inline constexpr const char* kInboxFocusSearchNotification = "tavik.inbox.focusSearch";

class InboxSearchDelivery {
public:
    static constexpr double kPause = 0.12;

    InboxSearchDelivery(DelayScheduler& scheduler, std::function<void(const std::string&)> deliver);
    ~InboxSearchDelivery();

    void changed(const std::string& text);
    bool pending() const { return pending_; }

private:
    DelayScheduler& scheduler_;
    std::function<void(const std::string&)> deliver_;
    std::shared_ptr<std::uint64_t> generation_;
    bool pending_ = false;
};

class InboxPriorityRefresh {
public:
    InboxPriorityRefresh(DelayScheduler& scheduler, std::function<bool()> shownAndActive, std::function<void()> reload);
    ~InboxPriorityRefresh();

    // Restarts the timer when the segment changed.
    void segmentIs(OSSegment segment);
    bool running() const { return running_; }

private:
    void arm();

    DelayScheduler& scheduler_;
    std::function<bool()> shownAndActive_;
    std::function<void()> reload_;
    std::shared_ptr<std::uint64_t> generation_;
    std::optional<OSSegment> segment_;
    bool running_ = false;
};

}  // namespace tavik
