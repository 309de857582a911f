#include "core/automations/automation_sync.h"

#include "core/health/health_log.h"
#include "core/util/locked.h"

#include <atomic>

namespace tavik {
namespace {

Locked<AutomationSync::Hooks>& automationSyncHooks() {
    static Locked<AutomationSync::Hooks> hooks;
    return hooks;
}

std::atomic<bool> automationSyncGapNoted{false};

void noteAutomationSyncGap() {
    if (automationSyncGapNoted.exchange(true)) return;
    HealthLog::shared().note("automations", AutomationSync::kNotSentNote, true);
}

}  // namespace

void AutomationSync::install(Hooks hooks) {
    automationSyncHooks().set(std::move(hooks));
    automationSyncGapNoted.store(false);
}

void AutomationSync::pushSoon() {
    // Called outside the lock, so a hook may take its time or install others.
    auto hook = automationSyncHooks().mutate([](Hooks& h) { return h.pushSoon; });
    if (hook)
        hook();
    else
        noteAutomationSyncGap();
}

void AutomationSync::removed(const std::string& automationId) {
    auto hook = automationSyncHooks().mutate([](Hooks& h) { return h.removed; });
    if (hook)
        hook(automationId);
    else
        noteAutomationSyncGap();
}

}  // namespace tavik
