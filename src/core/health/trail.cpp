#include "core/health/trail.h"

#include "core/util/clock.h"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace tavik {

Trail& Trail::shared() {
    static Trail trail;
    return trail;
}

Trail::Trail() : Trail(Clock::system()) {}
Trail::Trail(const Clock& clock) : clock_(clock) {}

std::string Trail::stamp(const Clock& clock) {
    auto seconds = static_cast<std::time_t>(std::floor(clock.now()));
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

void Trail::mark(const std::string& phrase) {
    auto line = stamp(clock_) + " " + phrase;
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(line));
    while (items_.size() > kKeep) items_.pop_front();
}

std::vector<std::string> Trail::items() const {
    std::lock_guard lock(mutex_);
    return {items_.begin(), items_.end()};
}

}  // namespace tavik
