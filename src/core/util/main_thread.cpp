#include "core/util/main_thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace tavik {
namespace {
std::mutex gMutex;
MainThread::Poster gPoster;
std::deque<std::function<void()>> gPending;
std::condition_variable gPosted;
}  // namespace

void MainThread::post(std::function<void()> work) {
    Poster poster;
    {
        std::lock_guard lock(gMutex);
        poster = gPoster;
        if (!poster) {
            gPending.push_back(std::move(work));
            gPosted.notify_all();
            return;
        }
    }
    poster(std::move(work));
}

void MainThread::post(const PostGuard& guard, std::function<void()> work) {
    post([alive = guard.watch(), work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

void MainThread::install(Poster poster) {
    std::lock_guard lock(gMutex);
    gPoster = std::move(poster);
}

int MainThread::drain() {
    int ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            std::lock_guard lock(gMutex);
            if (gPending.empty()) return ran;
            next = std::move(gPending.front());
            gPending.pop_front();
        }
        next();
        ++ran;
    }
}

bool MainThread::waitForWork(std::chrono::milliseconds within) {
    std::unique_lock lock(gMutex);
    return gPosted.wait_for(lock, within, [] { return !gPending.empty(); });
}

}  // namespace tavik
