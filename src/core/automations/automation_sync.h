#pragma once
// The exchange with the server automation engine.
//
// Push: every committed store write calls `pushSoon`, which sends every
// definition (archived ones too) to "/automations/put" 1.5 s after the last
// change; deletions queue their ids for the next full push; `publish` is the
// one push that turns an automation on. Pushes run one at a time, in call
// order, on one serial queue.
//
// Facts and events: what the engine needs to know of the leads (id, name,
// stage, tags) and single lead events; the engine tick, driven by the
// Instagram pull loop, pushes what is pending and then pulls the engine's
// results.
//
// Pull: pages of runs, steps, misses and outcomes since the stored cursor,
// written into the automation tables, with the sent messages recorded in the
// lead's conversation and the effects the server leaves to this machine
// applied, then acknowledged.
//
// Blocking calls (`pushAll`, `publish`, `pushAllFacts`, `tick`, `pull`) run
// on the caller's thread and must not be called from the main thread or the
// database queue. Nothing here throws.
#include "core/automations/automation.h"
#include "core/util/locked.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavik {

class Clock;
class DelayScheduler;
class TavikDB;

class AutomationSync {
public:
    AutomationSync() = delete;

    // What the exchange runs on. The program installs the real ones at
    // start-up; tests install a manual scheduler and clock.
    struct Env {
        TavikDB* db = nullptr;                // null: the workspace's store
        const Clock* clock = nullptr;         // null: the system clock
        DelayScheduler* scheduler = nullptr;  // the debounce's timer; null: not installed
    };
    static void configure(Env env);
    static TavikDB& db();
    static const Clock& clock();

    // The diagnostic record shared by push, events and pull: a JSON object,
    // {"state": "never ran"} at first.
    static Locked<nlohmann::json>& status();
    // A string entry of the record; empty when absent or not a string.
    static std::string statusText(const std::string& key);
    static void setStatus(const std::string& key, nlohmann::json value);

    // ---- Definitions
    // The refusal of a push the server answered without taking every
    // definition it was sent.
    static constexpr const char* kErrorDomain = "Tavik.Automations";
    static constexpr const char* kRefusedText = "The server did not accept every automation.";
    // Deleted automations whose removal no accepted push has carried yet: a
    // JSON array of ids in the database's meta table, so a quit before the
    // push loses none of them.
    static constexpr const char* kRemovedKey = "os.automations.removed";
    // Noted once in the health log when a change finds no debounce timer
    // installed: it then waits for the next engine tick.
    static constexpr const char* kNoTimerNote =
        "Automation changes wait for the next engine tick: no push timer is installed.";

    // Any thread: flags the change and sets the debounce timer on the main
    // thread, whose work hands the push to the push queue.
    static void pushSoon();
    static void removed(const std::string& automationId);
    // The removals the next full push will send, oldest first.
    static std::vector<std::string> pendingRemovals();
    // Local changes no accepted full push has taken yet.
    static bool dirty();
    // A full push, queued behind any running one; true when accepted.
    static bool pushAll();
    // One push arming `automationId`; true when the engine accepted it
    // armed (the local record is then armed too).
    static bool publish(const std::string& automationId);
    // Returns once every push queued before the call has finished (a
    // debounced push runs on the push queue's own thread).
    static void waitForPushes();
    static nlohmann::json definition(const Automation& automation);
    static nlohmann::json testBody(const Automation& automation);

    // ---- Lead facts, events and the tick
    static nlohmann::json facts(const std::string& person, const std::string& igsid);
    static void pushAllFacts();
    // Returns at once; the work runs on a background thread.
    static void fire(const std::string& event, const std::string& value, const std::string& person,
                     std::int64_t amountCents);
    static void tick();

    // ---- Engine results
    static constexpr const char* kCursorKey = "os.automations.seq";
    static void pull();
    static void ingestRun(const nlohmann::json& run);
    // The step id to acknowledge, or none.
    static std::optional<std::string> ingestStep(const nlohmann::json& step, bool alertOnly);
    static void ingestMiss(const nlohmann::json& miss);
    static void ingestOutcome(const nlohmann::json& outcome);
    // The person behind an Instagram-scoped id, found or created; none for "".
    static std::optional<std::string> person(const std::string& igsid);
    // The run's person (or none) and automation id ("" when the run is not stored).
    static std::pair<std::optional<std::string>, std::string> runOwner(const std::string& runId,
                                                                       const std::string& igsid);
    static void recordSent(const std::string& person, const std::string& automation, const std::string& messageId,
                           double at, const nlohmann::json& meta);
    // One effect the server left to this machine; true when it counts as applied.
    static bool applyEffect(const nlohmann::json& effect, const std::string& person, const std::string& automation);

    // Tests only: the process state of a fresh launch (nothing flagged, no
    // tick yet, the record back to "never ran"); waits for running pushes
    // first. What the database keeps stays.
    static void resetForTesting();
};

// How other rooms hand lead events to the engine.
class AutomationEngine {
public:
    AutomationEngine() = delete;
    // "tag_added" and "stage_changed" are not sent from this machine; any
    // other event goes to `AutomationSync::fire`.
    static void fire(const std::string& event, const std::string& value, const std::string& person,
                     std::int64_t amountCents);
    // A message text with its name placeholders filled in for `name` (the
    // person's full name); see automation_text.h.
    static std::string fill(std::string_view text, std::string_view name);
};

}  // namespace tavik
