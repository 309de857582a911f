#include "core/health/test_mode.h"

#include "core/platform/preferences.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

namespace tavik {

TestMode& TestMode::shared() {
    static TestMode mode;
    return mode;
}

TestMode::TestMode() {
    on_ = Preferences::standard().boolean(kOnKey, false);
    mute_ = Preferences::standard().boolean(kMuteKey, false);
}

void TestMode::setOn(bool value) {
    on_ = value;
    Preferences::standard().set(kOnKey, value);
    changed();
}

void TestMode::setMute(bool value) {
    mute_ = value;
    Preferences::standard().set(kMuteKey, value);
    changed();
}

int TestMode::blocked() const {
    std::lock_guard lock(mutex_);
    return blocked_;
}

std::optional<std::string> TestMode::lastBlocked() const {
    std::lock_guard lock(mutex_);
    return lastBlocked_;
}

bool TestMode::blocks(const std::string& phrase) {
    // A demonstration workspace must not reach the outside at all, so the
    // mode itself holds actions back, not only the AI pause.
    if (!on_ && !mute_) return false;
    {
        std::lock_guard lock(mutex_);
        ++blocked_;
        lastBlocked_ = phrase;
    }
    changed();
    return true;
}

bool TestMode::markerVisible() const { return on_ && !Preferences::standard().boolean(kMarkerHiddenKey, false); }

std::string TestMode::markerDetail() const { return mute_ ? "demo workspace · AI paused" : "demo workspace"; }

Subscription TestMode::observe(Observer observer) { return observers_->add(std::move(observer)); }

void TestMode::changed() {
    MainThread::post([weak = std::weak_ptr<Subscribers<>>(observers_)] {
        if (auto observers = weak.lock()) observers->notify();
    });
}

}  // namespace tavik
