#pragma once
// An in-process notice that counts its posts and calls its listeners at once.
#include "core/platform/change_notice.h"

#include <atomic>
#include <map>
#include <mutex>

namespace tavik {

class FakeChangeNotice final : public ChangeNotice {
public:
    void post() override {
        ++posts;
        std::map<std::uint64_t, std::function<void()>> copy;
        {
            std::lock_guard lock(mutex_);
            copy = listeners_;
        }
        for (auto& [_, cb] : copy) cb();
    }
    std::uint64_t listen(std::function<void()> callback) override {
        std::lock_guard lock(mutex_);
        listeners_[next_] = std::move(callback);
        return next_++;
    }
    void unlisten(std::uint64_t token) override {
        std::lock_guard lock(mutex_);
        listeners_.erase(token);
    }

    std::atomic<int> posts{0};

private:
    std::mutex mutex_;
    std::map<std::uint64_t, std::function<void()>> listeners_;
    std::uint64_t next_ = 1;
};

}  // namespace tavik
