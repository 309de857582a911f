#include "core/util/serial_queue.h"

#include <algorithm>

namespace tavik {

struct SerialQueue::State {
    using TimePoint = std::chrono::steady_clock::time_point;
    // A `sync` caller waiting for its turn; the worker hands the queue over
    // by setting `granted` under the queue's lock.
    struct Waiter {
        std::condition_variable cv;
        bool granted = false;
    };
    struct Item {
        std::function<void()> work;
        Waiter* waiter = nullptr;
    };

    explicit State(const Clock& c) : clock(c) {}
    ~State() { moves.cancel(); }

    // Moves the delayed work that is due to the end of the queue; true when
    // there was some. Called with the lock held.
    bool promoteDue() {
        if (delayed.empty()) return false;
        const auto now = clock.steady();
        bool any = false;
        while (!delayed.empty() && delayed.begin()->first <= now) {
            work.push_back({std::move(delayed.begin()->second.second)});
            delayed.erase(delayed.begin());
            any = true;
        }
        return any;
    }

    const Clock& clock;
    std::mutex mutex;
    std::condition_variable wake;  // the worker sleeps here
    std::condition_variable free;  // `sync` callers once the worker has gone
    std::deque<Item> work;
    std::multimap<TimePoint, std::pair<std::uint64_t, std::function<void()>>> delayed;
    std::uint64_t nextToken = 1;
    bool held = false;  // some thread runs the queue's work now
    bool stopping = false;
    bool exited = false;
    bool workerWaiting = false;
    Subscription moves;
};

thread_local const SerialQueue::Held* SerialQueue::held_ = nullptr;

SerialQueue::SerialQueue(std::string label, const Clock& clock)
    : label_(std::move(label)), state_(std::make_shared<State>(clock)) {
    if (clock.isManual()) {
        // Work that a move of the clock makes due is queued before the move
        // returns, so work queued after the move runs after it.
        State* st = state_.get();
        state_->moves = clock.onMove([st] {
            std::unique_lock lock(st->mutex);
            const bool wake = st->promoteDue() && st->workerWaiting && !st->held;
            lock.unlock();
            if (wake) st->wake.notify_one();
        });
    }
    thread_ = std::thread([state = state_] { run(state); });
}

SerialQueue::~SerialQueue() { stop(); }

bool SerialQueue::isCurrent() const {
    for (const Held* h = held_; h; h = h->outer) {
        if (h->state == state_.get()) return true;
    }
    return false;
}

void SerialQueue::async(std::function<void()> work) {
    auto& st = *state_;
    std::unique_lock lock(st.mutex);
    if (st.stopping) return;
    st.work.push_back({std::move(work)});
    const bool wake = st.workerWaiting && !st.held;
    lock.unlock();
    if (wake) st.wake.notify_one();
}

std::uint64_t SerialQueue::asyncAfter(std::chrono::milliseconds delay, std::function<void()> work) {
    auto& st = *state_;
    const auto due = st.clock.steady() + delay;
    std::unique_lock lock(st.mutex);
    if (st.stopping) return 0;
    const auto token = st.nextToken++;
    st.delayed.emplace(due, std::make_pair(token, std::move(work)));
    // Already due on a manual clock: no move of the clock will come for it.
    if (st.clock.isManual()) st.promoteDue();
    const bool wake = st.workerWaiting && !st.held;
    lock.unlock();
    if (wake) st.wake.notify_one();
    return token;
}

void SerialQueue::cancelDelayed(std::uint64_t token) {
    std::function<void()> gone;  // its captures go outside the lock
    std::lock_guard lock(state_->mutex);
    auto& delayed = state_->delayed;
    auto it = std::find_if(delayed.begin(), delayed.end(), [&](const auto& e) { return e.second.first == token; });
    if (it == delayed.end()) return;
    gone = std::move(it->second.second);
    delayed.erase(it);
}

void SerialQueue::stop() {
    auto& st = *state_;
    decltype(State::delayed) dropped;
    {
        std::lock_guard lock(st.mutex);
        if (st.stopping) return;
        st.stopping = true;
        dropped.swap(st.delayed);
    }
    st.wake.notify_one();
    dropped.clear();
    if (!thread_.joinable()) return;
    // From the queue's own work the worker cannot be waited for; it still
    // holds the shared state, so it finishes safely after this object is gone.
    if (isCurrent() || std::this_thread::get_id() == thread_.get_id())
        thread_.detach();
    else
        thread_.join();
}

SerialQueue::Turn::Turn(std::shared_ptr<State> state) : state_(std::move(state)) {
    auto& st = *state_;
    std::unique_lock lock(st.mutex);
    if (!st.held && st.work.empty() && !st.exited) {
        st.held = true;  // idle: the queue is ours at once
    } else if (st.exited) {
        st.free.wait(lock, [&] { return !st.held; });
        st.held = true;
    } else {
        State::Waiter waiter;
        st.work.push_back({nullptr, &waiter});
        const bool wake = st.workerWaiting && !st.held;
        if (wake) st.wake.notify_one();
        waiter.cv.wait(lock, [&] { return waiter.granted; });
    }
    held_ = {state_.get(), SerialQueue::held_};
    SerialQueue::held_ = &held_;
}

SerialQueue::Turn::~Turn() {
    SerialQueue::held_ = held_.outer;
    auto& st = *state_;
    std::unique_lock lock(st.mutex);
    st.held = false;
    const bool wakeWorker = st.workerWaiting && (!st.work.empty() || !st.delayed.empty() || st.stopping);
    const bool wakeCallers = st.exited;
    lock.unlock();
    if (wakeWorker) st.wake.notify_one();
    if (wakeCallers) st.free.notify_one();
}

void SerialQueue::run(std::shared_ptr<State> state) {
    auto& st = *state;
    std::unique_lock lock(st.mutex);
    for (;;) {
        st.promoteDue();
        if (!st.held && !st.work.empty()) {
            auto item = std::move(st.work.front());
            st.work.pop_front();
            st.held = true;
            if (item.waiter) {
                // The caller runs its work itself and gives the queue back.
                // Told under the lock: the waiter lives on its stack.
                item.waiter->granted = true;
                item.waiter->cv.notify_one();
                continue;
            }
            lock.unlock();
            const Held held{&st, held_};
            held_ = &held;
            item.work();
            held_ = held.outer;
            item.work = nullptr;  // its captures go before the lock is taken again
            lock.lock();
            st.held = false;
            continue;
        }
        if (st.stopping && st.work.empty() && !st.held) {
            st.exited = true;
            lock.unlock();
            st.free.notify_all();
            return;
        }
        st.workerWaiting = true;
        if (!st.held && !st.delayed.empty() && !st.clock.isManual()) {
            // A copy: the entry may be cancelled while the worker sleeps.
            const auto due = st.delayed.begin()->first;
            st.wake.wait_until(lock, due);
        } else {
            st.wake.wait(lock);
        }
        st.workerWaiting = false;
    }
}

}  // namespace tavik
