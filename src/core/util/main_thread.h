#pragma once
// Hands results to the thread that owns the views. The Qt layer installs a
// poster that queues onto the GUI thread; without one, posted work waits in a
// queue that tests drain with `drain()`.
#include <functional>

namespace tavik {

class MainThread {
public:
    using Poster = std::function<void(std::function<void()>)>;

    static void post(std::function<void()> work);
    static void install(Poster poster);
    // Runs the work posted so far while no poster is installed; returns how many ran.
    static int drain();
};

}  // namespace tavik
