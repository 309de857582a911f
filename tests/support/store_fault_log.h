#pragma once
// Records what the store reports through its fault hook while it lives, the
// way the health log would: degraded areas, and the messages in order.
#include "core/store/store_faults.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tavik::test {

class StoreFaultLog {
public:
    StoreFaultLog() {
        StoreFaults::install({[this](const std::string& area, const std::string& message) {
                                  std::lock_guard lock(mutex_);
                                  degraded_.insert(area);
                                  messages_.push_back(message);
                              },
                              [this](const std::string& area) {
                                  std::lock_guard lock(mutex_);
                                  degraded_.erase(area);
                              }});
    }
    ~StoreFaultLog() { StoreFaults::install({}); }
    StoreFaultLog(const StoreFaultLog&) = delete;
    StoreFaultLog& operator=(const StoreFaultLog&) = delete;

    std::vector<std::string> degraded() const {
        std::lock_guard lock(mutex_);
        return {degraded_.begin(), degraded_.end()};
    }
    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }

private:
    mutable std::mutex mutex_;
    std::set<std::string> degraded_;
    std::vector<std::string> messages_;
};

}  // namespace tavik::test
