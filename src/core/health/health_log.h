#pragma once
// The one place where a part of the program records that something went wrong
// or was repaired without stopping the user. Keeps the last 50 notes and the
// set of areas currently degraded; any thread may call it.
#include "core/util/main_thread.h"
#include "core/util/subscription.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavik {

class HealthLog {
public:
    struct Entry {
        double at = 0;
        std::string subsystem;
        std::string message;
    };
    using DegradedChange = std::function<void(const std::set<std::string>&)>;

    static HealthLog& shared();

    void note(const std::string& area, const std::string& message, bool degrades);
    void clear(const std::string& area);

    // The last 20 notes, oldest first, as {"at","subsystem","message"} objects.
    nlohmann::json recent() const;
    // Degraded areas, sorted ascending.
    std::vector<std::string> degraded() const;
    std::vector<Entry> entries() const;

    // Takes the store's document and secret faults from now on.
    void collectStoreFaults();

    // Told on the main thread whenever the degraded set changes, while the
    // returned subscription lasts.
    [[nodiscard]] Subscription observeDegraded(DegradedChange callback);

    // Forget everything (tests only).
    void resetForTesting();

private:
    void announce(std::set<std::string> copy);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
    std::set<std::string> degraded_;
    Subscribers<const std::set<std::string>&> degradedObservers_;
    PostGuard guard_;
};

}  // namespace tavik
