#pragma once
// The AI housekeeping step the Instagram companion tick runs once per pass:
// keeps the conversations the owner made private or archived out of the AI
// material held for the workspace. The reconciliation itself belongs to the
// leads room, which installs it at start-up; until then a tick says once
// that nothing reconciles and does nothing.
#include <functional>
#include <stop_token>

namespace tavik {

class AISync {
public:
    // The owner-only reconciliation, run on the main thread.
    static void installReconcile(std::function<void()> reconcile);

    // Runs the installed reconciliation on the main thread and waits for it,
    // or until `stop` is requested. Never throws. Not on the main thread.
    static void tick(std::stop_token stop = {});
};

}  // namespace tavik
