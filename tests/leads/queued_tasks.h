#pragma once
// Background work a model hands off, held until the test runs it: the test
// decides what happens between a request leaving and its answer landing.
#include "core/util/main_thread.h"

#include <deque>
#include <functional>
#include <utility>

namespace tavik::test {

class QueuedTasks {
public:
    std::function<void(std::function<void()>)> runner() {
        return [this](std::function<void()> task) { tasks_.push_back(std::move(task)); };
    }
    std::size_t size() const { return tasks_.size(); }
    // Runs the oldest task in this thread; false when none waits.
    bool runOne() {
        if (tasks_.empty()) return false;
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        task();
        return true;
    }
    // Runs the newest task, so an older one can be made to land last.
    bool runNewest() {
        if (tasks_.empty()) return false;
        auto task = std::move(tasks_.back());
        tasks_.pop_back();
        task();
        return true;
    }
    // Runs tasks and what they post to the main thread until nothing is left.
    void settle() {
        do {
            while (runOne()) {}
        } while (MainThread::drain() > 0 || !tasks_.empty());
    }

private:
    std::deque<std::function<void()>> tasks_;
};

}  // namespace tavik::test
