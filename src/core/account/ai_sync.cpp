#include "core/account/ai_sync.h"

#include "core/platform/system_log.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tavik {
namespace {

Locked<std::function<void()>>& aiSyncReconcile() {
    static Locked<std::function<void()>> hook;
    return hook;
}

}  // namespace

void AISync::installReconcile(std::function<void()> reconcile) { aiSyncReconcile().set(std::move(reconcile)); }

void AISync::tick(std::stop_token stop) {
    auto reconcile = aiSyncReconcile().get();
    if (!reconcile) {
        static std::atomic<bool> said{false};
        if (!said.exchange(true))
            systemLog("tavik.native: private conversations are not reconciled with the assistant yet");
        return;
    }
    struct Wait {
        std::mutex mutex;
        std::condition_variable_any done;
        bool finished = false;
    };
    auto wait = std::make_shared<Wait>();
    MainThread::post([wait, reconcile] {
        try {
            reconcile();
        } catch (...) {
            // The housekeeping never stops its caller.
        }
        std::lock_guard lock(wait->mutex);
        wait->finished = true;
        wait->done.notify_all();
    });
    std::unique_lock lock(wait->mutex);
    wait->done.wait(lock, stop, [&] { return wait->finished; });
}

}  // namespace tavik
