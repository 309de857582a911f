// Sending the automations' definitions to the server engine: the debounce,
// the pending removals, the one push queue and the push itself.
#include "core/automations/automation_graph.h"
#include "core/automations/automation_readiness.h"
#include "core/automations/automation_store.h"
#include "core/automations/automation_sync.h"
#include "core/automations/automation_sync_state.h"
#include "core/gateway/tavik_sync.h"
#include "core/health/health_log.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/error.h"
#include "core/util/json_string_list.h"
#include "core/util/main_thread.h"
#include "core/util/serial_queue.h"

#include <algorithm>
#include <exception>
#include <mutex>

namespace tavik {
namespace {

using nlohmann::json;

// A run of edits (a drag, typing in a step) becomes one push this long after
// the last of them.
constexpr double kPushDebounceSeconds = 1.5;

// Every read-and-rewrite of the pending removals, so an id queued while a
// push settles its own is neither lost nor sent twice.
std::mutex& pushRemovalsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Unreadable text reads as no removals: it cannot name an automation anyway.
std::vector<std::string> readPushRemovals(TavikDB& db) {
    const auto text = db.metaValue(AutomationSync::kRemovedKey);
    if (!text || text->empty()) return {};
    return parseJsonStringList(*text).value_or(std::vector<std::string>{});
}

void writePushRemovals(TavikDB& db, const std::vector<std::string>& ids) {
    db.setMetaValue(AutomationSync::kRemovedKey, ids.empty() ? std::string() : json(ids).dump());
}

// The stored list without one occurrence of each id in `sent`.
std::vector<std::string> pushWithoutSent(std::vector<std::string> pending, const std::vector<std::string>& sent) {
    for (const auto& id : sent) {
        auto it = std::find(pending.begin(), pending.end(), id);
        if (it != pending.end()) pending.erase(it);
    }
    return pending;
}

std::string pushSetting(const AutomationMap& map, const std::string& key) {
    auto it = map.find(key);
    return it == map.end() ? std::string() : it->second;
}

json pushStringObject(const AutomationMap& map) {
    json out = json::object();
    for (const auto& [key, value] : map) out[key] = value;
    return out;
}

// Whether the server took every definition it was sent: "ok" true and
// "written" the number sent, both of their own JSON types.
bool pushAccepted(const json& reply, std::size_t sent) {
    auto ok = reply.find("ok");
    auto written = reply.find("written");
    if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) return false;
    if (written == reply.end() || !written->is_number_integer()) return false;
    return written->get<std::int64_t>() == static_cast<std::int64_t>(sent);
}

// One push; true when the engine accepted it.
bool performPush(const std::optional<std::string>& arming) {
    if (!Actor::may("automations")) return false;
    TavikDB& db = AutomationSync::db();
    const AutomationStore store(db, AutomationSync::clock());
    const auto all = store.all(true);

    std::vector<Automation> sending;
    if (arming) {
        auto it = std::find_if(all.begin(), all.end(), [&](const Automation& a) { return a.id == *arming; });
        if (it == all.end() || it->archived) return false;
        if (!AutomationReadiness::issues(*it, store.nodes(it->id)).empty()) return false;
        sending.push_back(*it);
    } else {
        sending = all;
    }

    json definitions = json::array();
    for (const auto& automation : sending) {
        json definition = AutomationSync::definition(automation);
        if (arming) definition["armed"] = true;  // the stored flag follows only once the engine took it
        definitions.push_back(std::move(definition));
    }

    // An arming push carries no removals and leaves the flag alone; a full
    // push takes every pending removal, which stays stored until accepted.
    std::vector<std::string> removals;
    if (!arming) {
        {
            std::lock_guard lock(pushRemovalsMutex());
            removals = readPushRemovals(db);
        }
        AutomationSyncState::dirty().set(false);
    }

    AutomationSync::setStatus("pushing", true);
    bool accepted = false;
    try {
        const json reply =
            TavikSync::callGateway("/automations/put", {{"automations", definitions}, {"removed", removals}}, false);
        if (!pushAccepted(reply, definitions.size()))
            throw Error(AutomationSync::kErrorDomain, 1, AutomationSync::kRefusedText);
        accepted = true;
        if (!arming) {
            std::lock_guard lock(pushRemovalsMutex());
            const auto pending = readPushRemovals(db);
            const auto left = pushWithoutSent(pending, removals);
            if (left != pending) writePushRemovals(db, left);
        }
        const std::int64_t written = reply["written"].get<std::int64_t>();
        AutomationSync::setStatus("lastPush",
                                  std::to_string(written) + " of " + std::to_string(definitions.size()) + " written");
        AutomationSync::setStatus("lastPushAt", AutomationSync::clock().now());
    } catch (const std::exception& e) {
        AutomationSyncState::dirty().set(true);
        if (!removals.empty()) {
            // What was sent goes back behind the ids queued meanwhile.
            std::lock_guard lock(pushRemovalsMutex());
            auto pending = pushWithoutSent(readPushRemovals(db), removals);
            pending.insert(pending.end(), removals.begin(), removals.end());
            writePushRemovals(db, pending);
        }
        AutomationSync::setStatus("lastPush", std::string("failed: ") + e.what());
    }
    AutomationSync::setStatus("pushing", false);
    // The local record is armed only after the engine took it armed; that
    // write asks for the usual full push.
    if (accepted && arming) return store.setArmed(*arming, true);
    return accepted;
}

}  // namespace

void AutomationSync::pushSoon() {
    AutomationSyncState::dirty().set(true);
    const std::uint64_t mine = AutomationSyncState::generation().mutate([](std::uint64_t& g) { return ++g; });
    if (!AutomationSyncState::scheduler()) {
        // The flag stays set, so the next engine tick sends the change.
        if (!AutomationSyncState::timerGapNoted().exchange(true))
            HealthLog::shared().note("automations", kNoTimerNote, true);
        return;
    }
    // Timers belong to the main thread; the push itself never runs there.
    MainThread::post([mine] {
        DelayScheduler* scheduler = AutomationSyncState::scheduler();
        if (!scheduler) return;
        scheduler->after(kPushDebounceSeconds, [mine] {
            if (AutomationSyncState::generation().get() != mine) return;  // a later change owns the push
            AutomationSyncState::pushQueue().async([] { performPush(std::nullopt); });
        });
    });
}

void AutomationSync::removed(const std::string& automationId) {
    {
        std::lock_guard lock(pushRemovalsMutex());
        auto pending = readPushRemovals(db());
        pending.push_back(automationId);
        writePushRemovals(db(), pending);
    }
    pushSoon();
}

std::vector<std::string> AutomationSync::pendingRemovals() {
    std::lock_guard lock(pushRemovalsMutex());
    return readPushRemovals(db());
}

bool AutomationSync::pushAll() {
    return AutomationSyncState::pushQueue().sync([] { return performPush(std::nullopt); });
}

bool AutomationSync::publish(const std::string& automationId) {
    return AutomationSyncState::pushQueue().sync([&] { return performPush(automationId); });
}

void AutomationSync::waitForPushes() {
    AutomationSyncState::pushQueue().sync([] {});
}

json AutomationSync::definition(const Automation& automation) {
    const bool graph = pushSetting(automation.trigger, "layout") == "graph";
    json nodes = json::array();
    for (const auto& node : AutomationStore(db(), clock()).nodes(automation.id)) {
        nodes.push_back({{"id", node.id},
                         {"kind", node.kind},
                         {"config", pushStringObject(node.config)},
                         {"position", node.position},
                         // Only a graph sends its links; a list follows its positions.
                         {"next", graph ? node.nextId : std::string()},
                         {"x", node.x},
                         {"y", node.y}});
    }
    return {{"id", automation.id},
            {"name", automation.name},
            {"triggerKind", automation.triggerKind},
            {"trigger", pushStringObject(automation.trigger)},
            {"nodes", std::move(nodes)},
            {"armed", automation.armed},
            {"archived", automation.archived},
            {"goal", pushStringObject(automation.goal())},
            {"once", automation.once()},
            {"cooldownHours", automation.cooldownHours()}};
}

json AutomationSync::testBody(const Automation& automation) {
    std::string text;
    const std::string words = pushSetting(automation.trigger, "words");
    for (std::size_t start = 0; start <= words.size();) {
        const std::size_t comma = std::min(words.find(',', start), words.size());
        if (comma > start) {
            text = words.substr(start, comma - start);
            break;
        }
        start = comma + 1;
    }
    if (text.empty()) text = "hi";

    // One canned answer for every step that waits for the lead.
    json answers = json::array();
    for (const auto& node : AutomationStore(db(), clock()).nodes(automation.id)) {
        const auto choices = AutomationChoices::responses(node.config);
        if (node.kind != "ask" && pushSetting(node.config, "wait") != "1" && choices.empty()) continue;
        answers.push_back(choices.empty() ? std::string("Yes") : choices.front().title);
    }
    return {{"automationId", automation.id},
            {"automation", definition(automation)},
            {"text", text},
            {"answers", std::move(answers)}};
}

}  // namespace tavik
