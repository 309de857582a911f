#pragma once
// The process-wide values the exchange's files share: what the push, the
// tick and the test reset read and change. Each sits behind its own lock;
// none is held while another is taken.
#include "core/automations/automation_sync.h"
#include "core/util/locked.h"

#include <atomic>
#include <cstdint>

namespace tavik {

class DelayScheduler;
class SerialQueue;

struct AutomationSyncState {
    // Local changes no accepted full push has taken yet.
    static Locked<bool>& dirty();
    // Bumped by every `pushSoon`; a debounce timer that finds a newer value
    // leaves the push to the later call.
    static Locked<std::uint64_t>& generation();
    // The first tick of this process has run.
    static std::atomic<bool>& primed();
    // The missing timer was noted in the health log.
    static std::atomic<bool>& timerGapNoted();
    // The one queue every push runs on, in call order.
    static SerialQueue& pushQueue();
    static DelayScheduler* scheduler();
};

}  // namespace tavik
