#pragma once
// A serial queue: one worker thread that runs submitted work in order.
// `sync` waits for its work; `async` and `asyncAfter` return at once.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <future>

namespace tavik {

class SerialQueue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // True when called from this queue's worker thread.
    bool isCurrent() const;

    void async(std::function<void()> work);

    // Runs `work` after `delay`; returns a token that `cancelDelayed` takes.
    std::uint64_t asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);
    void cancelDelayed(std::uint64_t token);

    // Runs `work` on the queue and waits for its result. Calling it from the
    // queue itself runs the work in place instead of waiting on itself.
    template <typename F>
    auto sync(F&& work) -> std::invoke_result_t<F&> {
        using R = std::invoke_result_t<F&>;
        if (isCurrent()) return work();
        std::packaged_task<R()> task(std::forward<F>(work));
        auto future = task.get_future();
        async([&task] { task(); });
        return future.get();
    }

    // Stops the worker after the work already queued; delayed work is dropped.
    void stop();

private:
    void run();

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    std::multimap<std::chrono::steady_clock::time_point, std::pair<std::uint64_t, std::function<void()>>> delayed_;
    std::uint64_t nextToken_ = 1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace tavik
