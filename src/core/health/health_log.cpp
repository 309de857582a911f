#include "core/health/health_log.h"

#include "core/store/store_faults.h"

#include "core/platform/system_log.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {
constexpr size_t kKeep = 50;
constexpr size_t kRecent = 20;
}  // namespace

HealthLog& HealthLog::shared() {
    static HealthLog log;
    return log;
}

void HealthLog::note(const std::string& area, const std::string& message, bool degrades) {
    bool changed = false;
    std::set<std::string> copy;
    {
        std::lock_guard lock(mutex_);
        entries_.push_back({Clock::system().now(), area, message});
        if (entries_.size() > kKeep) entries_.erase(entries_.begin(), entries_.end() - kKeep);
        if (degrades) changed = degraded_.insert(area).second;
        copy = degraded_;
    }
    systemLog("tavik.health: [" + area + "] " + message);
    if (changed) announce(std::move(copy));
}

void HealthLog::clear(const std::string& area) {
    std::set<std::string> copy;
    {
        std::lock_guard lock(mutex_);
        if (degraded_.erase(area) == 0) return;
        copy = degraded_;
    }
    announce(std::move(copy));
}

void HealthLog::announce(std::set<std::string> copy) {
    // The observers are read when the task runs, so a change noted before the
    // application subscribed still arrives once it has.
    MainThread::post(guard_, [this, copy = std::move(copy)] { degradedObservers_.notify(copy); });
}

nlohmann::json HealthLog::recent() const {
    std::lock_guard lock(mutex_);
    auto out = nlohmann::json::array();
    size_t start = entries_.size() > kRecent ? entries_.size() - kRecent : 0;
    for (size_t i = start; i < entries_.size(); ++i) {
        out.push_back({{"at", entries_[i].at}, {"subsystem", entries_[i].subsystem}, {"message", entries_[i].message}});
    }
    return out;
}

std::vector<std::string> HealthLog::degraded() const {
    std::lock_guard lock(mutex_);
    return {degraded_.begin(), degraded_.end()};
}

std::vector<HealthLog::Entry> HealthLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

Subscription HealthLog::observeDegraded(DegradedChange callback) { return degradedObservers_.add(std::move(callback)); }

void HealthLog::collectStoreFaults() {
    StoreFaults::install({[this](const std::string& area, const std::string& message) { note(area, message, true); },
                          [this](const std::string& area) { clear(area); }});
}

void HealthLog::resetForTesting() {
    {
        std::lock_guard lock(mutex_);
        entries_.clear();
        degraded_.clear();
    }
    // Outside the lock: ending an observer waits for a call of it under way.
    degradedObservers_.clear();
}

}  // namespace tavik
