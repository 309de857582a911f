#pragma once
// The test-only mode: lets the program run as a demonstration or test
// workspace with no effects outside this machine. Two switches kept in the
// preferences ("tavik.testOnly", "tavik.testOnly.mute"), read once on first
// use and written back on every assignment.
//
// An outbound action asks `blocks(phrase)` first; it holds the action back
// while either switch is set, counting each one held back (the assistant
// chat's send asks it). The vitals report, the feedback report and product
// telemetry read `on` directly: while it is set they send nothing at all.
#include "core/util/subscription.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tavik {

class TestMode {
public:
    static constexpr const char* kOnKey = "tavik.testOnly";
    static constexpr const char* kMuteKey = "tavik.testOnly.mute";
    static constexpr const char* kMarkerHiddenKey = "tavik.testonly.markerHidden";

    static TestMode& shared();
    // A fresh instance that reads the switches from the preferences now.
    TestMode();

    bool on() const { return on_.load(); }
    bool mute() const { return mute_.load(); }
    void setOn(bool value);
    void setMute(bool value);

    int blocked() const;
    std::optional<std::string> lastBlocked() const;

    // True when the action named by `phrase` must not run.
    bool blocks(const std::string& phrase);

    // The marker at the bottom of the window: shown while the mode is on and
    // the marker is not hidden by preference.
    bool markerVisible() const;
    static constexpr const char* kMarkerTitle = "TEST ONLY";
    std::string markerDetail() const;

    // Observers hear every change of the four values, on the main thread,
    // while the returned subscription lasts.
    using Observer = std::function<void()>;
    [[nodiscard]] Subscription observe(Observer observer);

private:
    void changed();

    std::atomic<bool> on_{false};
    std::atomic<bool> mute_{false};
    mutable std::mutex mutex_;
    int blocked_ = 0;
    std::optional<std::string> lastBlocked_;
    // Shared with queued notifications, which may run after this instance is gone.
    std::shared_ptr<Subscribers<>> observers_ = std::make_shared<Subscribers<>>();
};

}  // namespace tavik
