#include "core/automations/automation_sync.h"

#include "core/automations/automation_sync_state.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/serial_queue.h"

namespace tavik {
namespace {

Locked<AutomationSync::Env>& automationSyncEnv() {
    static Locked<AutomationSync::Env> env;
    return env;
}

}  // namespace

Locked<bool>& AutomationSyncState::dirty() {
    static Locked<bool> flag{false};
    return flag;
}

Locked<std::uint64_t>& AutomationSyncState::generation() {
    static Locked<std::uint64_t> counter{0};
    return counter;
}

std::atomic<bool>& AutomationSyncState::primed() {
    static std::atomic<bool> flag{false};
    return flag;
}

std::atomic<bool>& AutomationSyncState::timerGapNoted() {
    static std::atomic<bool> flag{false};
    return flag;
}

SerialQueue& AutomationSyncState::pushQueue() {
    // What a push touches is made first, so it outlives the queue, whose
    // last queued push may still run while statics go at exit.
    AutomationSync::status();
    dirty();
    static SerialQueue queue("tavik.automations.push");
    return queue;
}

DelayScheduler* AutomationSyncState::scheduler() { return automationSyncEnv().get().scheduler; }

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

bool AutomationSync::dirty() { return AutomationSyncState::dirty().get(); }

void AutomationSync::resetForTesting() {
    waitForPushes();
    // A debounce timer still waiting finds a newer generation and stays quiet.
    AutomationSyncState::generation().mutate([](std::uint64_t& g) { ++g; });
    AutomationSyncState::dirty().set(false);
    AutomationSyncState::primed().store(false);
    AutomationSyncState::timerGapNoted().store(false);
    status().set(nlohmann::json{{"state", "never ran"}});
}

}  // namespace tavik
