#pragma once
// A serial queue: the work given to it runs one piece at a time, in the order
// it was given. `async` and `asyncAfter` return at once and their work runs
// on the queue's worker thread; `sync` waits for its turn and then runs its
// work on the calling thread, as a dispatch-sync onto an idle serial queue
// does, so a caller that finds the queue idle pays no thread hand-over.
// Either way the work is the queue's for as long as it runs: nothing else of
// the queue runs beside it, and `isCurrent` is true inside it.
//
// Waiting never burns a core: the worker sleeps on a condition variable and
// a `sync` caller on a futex until its turn comes. Delayed work keeps the
// time of the queue's clock; on a manual clock it is due when the clock is
// moved past it, not when real time passes.
#include "core/util/clock.h"
#include "core/util/subscription.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace tavik {

class SerialQueue {
public:
    explicit SerialQueue(std::string label, const Clock& clock = Clock::system());
    // Stops the queue (see `stop`); may be called from the queue's own work.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& label() const { return label_; }

    // True while the calling thread runs this queue's work.
    bool isCurrent() const;

    void async(std::function<void()> work);

    // Runs `work` once `delay` has passed on the queue's clock; returns a
    // token that `cancelDelayed` takes.
    std::uint64_t asyncAfter(std::chrono::milliseconds delay, std::function<void()> work);
    void cancelDelayed(std::uint64_t token);

    // Runs `work` after everything queued before it and returns its result;
    // an exception it throws reaches the caller. Called from the queue's own
    // work it runs in place instead of waiting on itself.
    template <typename F>
    auto sync(F&& work) -> std::invoke_result_t<F&> {
        if (isCurrent()) return work();
        // Held by the frame: the work may destroy the queue object.
        Turn turn(state_);
        return work();
    }

    // Stops taking work: the work already queued still runs, delayed work is
    // dropped, and a `sync` that comes later runs in its caller's thread.
    // Waits for the worker to finish unless called from the queue's own work.
    void stop();

private:
    struct State;
    // The queues whose work a thread runs, innermost first, as a list of
    // nodes on that thread's stack: trivially destructible, so a queue used
    // from a static object's destructor at exit still finds it intact.
    struct Held {
        const State* state;
        const Held* outer;
    };
    static thread_local const Held* held_;

    // The queue is the calling thread's from construction to destruction.
    class Turn {
    public:
        explicit Turn(std::shared_ptr<State> state);
        ~Turn();
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

    private:
        std::shared_ptr<State> state_;
        Held held_{};
    };

    static void run(std::shared_ptr<State> state);

    std::string label_;
    std::shared_ptr<State> state_;
    std::thread thread_;
};

}  // namespace tavik
