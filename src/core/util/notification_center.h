#pragma once
// In-process notifications by name ("tavik.*"): any thread may post; each
// observer's callback runs on the posting thread, in registration order.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tavik {

class NotificationCenter {
public:
    using Callback = std::function<void(const nlohmann::json& info)>;

    static NotificationCenter& defaultCenter() {
        static NotificationCenter center;
        return center;
    }

    std::uint64_t addObserver(std::string name, Callback callback) {
        std::lock_guard lock(mutex_);
        observers_.push_back({next_, std::move(name), std::move(callback)});
        return next_++;
    }

    void removeObserver(std::uint64_t token) {
        std::lock_guard lock(mutex_);
        std::erase_if(observers_, [&](const Observer& o) { return o.token == token; });
    }

    void post(const std::string& name, const nlohmann::json& info = nullptr) {
        std::vector<Callback> targets;
        {
            std::lock_guard lock(mutex_);
            for (const auto& o : observers_) {
                if (o.name == name) targets.push_back(o.callback);
            }
        }
        for (auto& cb : targets) cb(info);
    }

private:
    struct Observer {
        std::uint64_t token;
        std::string name;
        Callback callback;
    };
    std::mutex mutex_;
    std::vector<Observer> observers_;
    std::uint64_t next_ = 1;
};

}  // namespace tavik
