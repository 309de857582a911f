#pragma once
// Hands results to the thread that owns the views. The Qt layer installs a
// poster that queues onto the GUI thread; without one, posted work waits in a
// queue that tests drain with `drain()`.
#include <chrono>
#include <functional>
#include <memory>

namespace tavik {

// Held by an object that posts work about itself to the main thread: work
// posted with the guard does not run once the object, and so its guard, has
// gone. A copied object guards its own life, not the original's.
class PostGuard {
public:
    PostGuard() = default;
    PostGuard(const PostGuard&) {}
    PostGuard& operator=(const PostGuard&) { return *this; }
    std::weak_ptr<const void> watch() const { return alive_; }

private:
    std::shared_ptr<const void> alive_ = std::make_shared<char>();
};

class MainThread {
public:
    using Poster = std::function<void(std::function<void()>)>;

    static void post(std::function<void()> work);
    // Runs the work only if the guard's owner still exists when its turn comes.
    static void post(const PostGuard& guard, std::function<void()> work);
    static void install(Poster poster);
    // Runs the work posted so far while no poster is installed; returns how many ran.
    static int drain();
    // Blocks until work is waiting to be drained or `within` has passed, so a
    // thread waiting on background work sleeps instead of spinning; answers
    // whether work is waiting.
    static bool waitForWork(std::chrono::milliseconds within);
};

}  // namespace tavik
