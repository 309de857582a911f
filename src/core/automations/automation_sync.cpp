#include "core/automations/automation_sync.h"

#include "core/health/health_log.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

#include <atomic>

namespace tavik {
namespace {

Locked<AutomationSync::Env>& automationSyncEnv() {
    static Locked<AutomationSync::Env> env;
    return env;
}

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

void AutomationSync::configure(Env env) { automationSyncEnv().set(env); }

TavikDB& AutomationSync::db() {
    TavikDB* db = automationSyncEnv().get().db;
    return db ? *db : TavikDB::shared();
}

const Clock& AutomationSync::clock() {
    const Clock* clock = automationSyncEnv().get().clock;
    return clock ? *clock : Clock::system();
}

Locked<nlohmann::json>& AutomationSync::status() {
    static Locked<nlohmann::json> record(nlohmann::json{{"state", "never ran"}});
    return record;
}

std::string AutomationSync::statusText(const std::string& key) {
    return status().mutate([&](const nlohmann::json& s) {
        auto it = s.find(key);
        return it != s.end() && it->is_string() ? it->get<std::string>() : std::string();
    });
}

void AutomationSync::setStatus(const std::string& key, nlohmann::json value) {
    status().mutate([&](nlohmann::json& s) { s[key] = std::move(value); });
}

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
