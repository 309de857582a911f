#pragma once
// A serial queue: one worker thread that runs submitted work in order.
// `sync` waits for its work; `async` and `asyncAfter` return at once.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>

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
        // The caller's frame outlives the work, so everything stays on its
        // stack; the wait is a futex on `done`, the cheapest hand-back.
        std::atomic<bool> done{false};
        std::exception_ptr error;
        if constexpr (std::is_void_v<R>) {
            enqueue([&] {
                try {
                    work();
                } catch (...) {
                    error = std::current_exception();
                }
                done.store(true, std::memory_order_release);
                done.notify_one();
            });
            awaitDone(done);
            if (error) std::rethrow_exception(error);
        } else {
            std::optional<R> result;
            enqueue([&] {
                try {
                    result.emplace(work());
                } catch (...) {
                    error = std::current_exception();
                }
                done.store(true, std::memory_order_release);
                done.notify_one();
            });
            awaitDone(done);
            if (error) std::rethrow_exception(error);
            return std::move(*result);
        }
    }

    // Stops the worker after the work already queued; delayed work is dropped.
    void stop();

private:
    // Spins briefly (most work is short), then sleeps until `done` is set.
    static void awaitDone(std::atomic<bool>& done);
    void run();
    // Like async, but runs the work even while the queue is stopping, so a
    // waiting caller is never left behind.
    void enqueue(std::function<void()> work);

    std::string label_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    std::multimap<std::chrono::steady_clock::time_point, std::pair<std::uint64_t, std::function<void()>>> delayed_;
    std::uint64_t nextToken_ = 1;
    bool stopping_ = false;
    bool exited_ = false;
    std::atomic<std::size_t> queued_{0};
    std::thread thread_;
};

}  // namespace tavik
