#include "core/util/serial_queue.h"

namespace tavik {

namespace {
constexpr int kSpins = 4000;
inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::atomic_signal_fence(std::memory_order_seq_cst);
#endif
}
}  // namespace

void SerialQueue::awaitDone(std::atomic<bool>& done) {
    for (int spin = 0; spin < kSpins; ++spin) {
        if (done.load(std::memory_order_acquire)) return;
        pause();
    }
    done.wait(false, std::memory_order_acquire);
}

SerialQueue::SerialQueue(std::string label) : label_(std::move(label)) {
    thread_ = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() { stop(); }

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void SerialQueue::async(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        work_.push_back(std::move(work));
        queued_.fetch_add(1, std::memory_order_relaxed);
    }
    wake_.notify_one();
}

void SerialQueue::enqueue(std::function<void()> work) {
    bool runHere = false;
    {
        std::lock_guard lock(mutex_);
        if (exited_)
            runHere = true;
        else {
            work_.push_back(std::move(work));
            queued_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    if (runHere)
        work();
    else
        wake_.notify_one();
}

std::uint64_t SerialQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    std::uint64_t token;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return 0;
        token = nextToken_++;
        delayed_.emplace(std::chrono::steady_clock::now() + delay, std::make_pair(token, std::move(work)));
    }
    wake_.notify_one();
    return token;
}

void SerialQueue::cancelDelayed(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    for (auto it = delayed_.begin(); it != delayed_.end(); ++it) {
        if (it->second.first == token) {
            delayed_.erase(it);
            return;
        }
    }
}

void SerialQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        stopping_ = true;
        delayed_.clear();
    }
    wake_.notify_one();
    if (thread_.joinable()) {
        if (isCurrent())
            thread_.detach();
        else
            thread_.join();
    }
}

void SerialQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        while (!delayed_.empty() && delayed_.begin()->first <= now) {
            work_.push_back(std::move(delayed_.begin()->second.second));
            queued_.fetch_add(1, std::memory_order_relaxed);
            delayed_.erase(delayed_.begin());
        }
        if (!work_.empty()) {
            auto next = std::move(work_.front());
            work_.pop_front();
            queued_.fetch_sub(1, std::memory_order_relaxed);
            lock.unlock();
            next();
            // Callers often come straight back (a burst of writes); a short
            // spin keeps the worker awake for them instead of paying for a
            // sleep and a wake-up each time.
            for (int spin = 0; spin < kSpins && queued_.load(std::memory_order_relaxed) == 0; ++spin) pause();
            lock.lock();
            continue;
        }
        if (stopping_) {
            exited_ = true;
            return;
        }
        if (delayed_.empty()) {
            wake_.wait(lock);
        } else {
            // A copy: the entry may be cancelled while we wait.
            const auto due = delayed_.begin()->first;
            wake_.wait_until(lock, due);
        }
    }
}

}  // namespace tavik
