#pragma once
// A one-time repair of a workspace's historical timeline data: each lead's
// first-recorded stage and assignment events move to the lead's first
// contact (and before the lead's other such events), first-seen times move
// back to the first message, and stage events that repeat the previous
// stage, the assistant's moves back down the stage ladder and repeated
// assignments are deleted. Every change is its own change-logged write, so
// mirrors and open timelines follow; the summary kept under `kDoneKey`
// stops it from running again.
//
// Blocks on the database queue; never call it from there or from the UI
// thread.
#include "core/leads/lead_env.h"

#include <chrono>

namespace tavik {

class SerialQueue;

class TimelineTidy {
public:
    TimelineTidy() = delete;

    static constexpr const char* kDoneKey = "timeline.tidied.0926";
    static constexpr std::chrono::seconds kLaunchDelay{20};

    // Runs the repair unless it ran before. While the store refuses writes
    // it does nothing and leaves the key unset, so a later launch that can
    // write does the repair.
    static void runOnce(const LeadEnv& env = LeadEnv::app());
    // `runOnce` on `queue`, `kLaunchDelay` from now on the queue's clock.
    static void runAfterLaunch(SerialQueue& queue, const LeadEnv& env = LeadEnv::app());
    // The same on the program's own background queue.
    static void runAfterLaunch();
};

}  // namespace tavik
