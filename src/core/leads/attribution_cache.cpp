#include "core/leads/attribution_cache.h"

#include "core/health/health_log.h"

#include <mutex>
#include <utility>

namespace tavik {
namespace {

struct AttributionCacheState {
    std::mutex lock;
    std::map<std::pair<double, double>, AttributionReport> reports;
    bool missNoted = false;
};

AttributionCacheState& attributionCacheState() {
    static AttributionCacheState state;
    return state;
}

}  // namespace

std::int64_t AttributionReport::cents(const Revenue& revenue, const std::string& currency) {
    const auto it = revenue.find(currency);
    return it == revenue.end() ? 0 : it->second;
}

std::optional<AttributionReport> AttributionCache::report(double from, double to) {
    auto& state = attributionCacheState();
    bool noteMiss = false;
    {
        std::lock_guard guard(state.lock);
        const auto it = state.reports.find({from, to});
        if (it != state.reports.end()) return it->second;
        noteMiss = !std::exchange(state.missNoted, true);
    }
    // Outside the lock: the health log tells its listeners.
    if (noteMiss) HealthLog::shared().note("automations", kNoAttributionNote, false);
    return std::nullopt;
}

void AttributionCache::installForTesting(double from, double to, AttributionReport report) {
    auto& state = attributionCacheState();
    std::lock_guard guard(state.lock);
    state.reports[{from, to}] = std::move(report);
}

void AttributionCache::resetForTesting() {
    auto& state = attributionCacheState();
    std::lock_guard guard(state.lock);
    state.reports.clear();
    state.missNoted = false;
}

}  // namespace tavik
