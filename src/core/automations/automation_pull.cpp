// The engine's results, page by page from the stored cursor: each page's
// records are ingested, the steps applied here acknowledged, and only then
// does the cursor move, so a page lost halfway is asked for again. The
// cursor only grows; at most 20 pages a call.
#include "core/automations/automation_ingest.h"
#include "core/automations/automation_store.h"
#include "core/automations/automation_sync.h"

#include "core/gateway/tavik_sync.h"
#include "core/health/health_log.h"
#include "core/messaging/inbox_model.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;
namespace ingest = automation_ingest;

constexpr int kPageLimit = 300;
constexpr int kMostPages = 20;

// The stored cursor: 0 when absent or not a decimal integer.
std::int64_t storedCursor(TavikDB& db) {
    const std::string text = db.metaValue(AutomationSync::kCursorKey).value_or("0");
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return 0;
    return value;
}

// One list of a page: empty when missing, not a list, or holding anything
// but objects.
std::vector<json> records(const json& page, const char* key) {
    auto it = page.find(key);
    if (it == page.end() || !it->is_array()) return {};
    if (!std::all_of(it->begin(), it->end(), [](const json& r) { return r.is_object(); })) return {};
    return it->get<std::vector<json>>();
}

bool flag(const json& page, const char* key) {
    auto it = page.find(key);
    return it != page.end() && it->is_boolean() && it->get<bool>();
}

// The page's sequence number when it is a whole number that fits.
std::optional<std::int64_t> pageSeq(const json& page) {
    auto it = page.find("seq");
    if (it == page.end()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto seq = it->get<std::uint64_t>();
        if (seq > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(seq);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    return std::nullopt;
}

std::string describe(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

void noteRefusedRun(const json& run) {
    HealthLog::shared().note("automations",
                             "An automation run could not be stored (" + ingest::text(run, "id").value_or("") +
                                 "); it is tried again after the page.",
                             false);
}

// Runs and their writes: runs that leave "running" go first, so a lead's
// closing record frees the one live slot before the next run of the same
// automation takes it; a run still refused is tried once more after the page.
std::vector<json> storeRuns(std::vector<json> runs) {
    std::stable_partition(runs.begin(), runs.end(), [](const json& run) { return ingest::runState(run) != "running"; });
    std::vector<json> refused;
    for (const auto& run : runs) {
        if (ingest::storeRun(run) == ingest::RunWrite::refused) {
            noteRefusedRun(run);
            refused.push_back(run);
        }
    }
    return refused;
}

}  // namespace

void AutomationSync::pull() {
    TavikDB& store = db();
    std::int64_t since = storedCursor(store);
    for (int page = 0;; ++page) {
        json answer;
        try {
            answer = TavikSync::callGateway("/automations/pull", {{"since", since}, {"limit", kPageLimit}}, false);
        } catch (...) {
            setStatus("lastPull", "failed: " + describe(std::current_exception()));
            return;
        }
        if (!answer.is_object()) answer = json::object();

        const auto runs = records(answer, "runs");
        const auto steps = records(answer, "steps");
        const auto misses = records(answer, "misses");
        const auto outcomes = records(answer, "outcomes");
        const bool serverApplies = flag(answer, "serverApplies");

        const auto refused = storeRuns(runs);
        std::vector<std::string> acknowledged;
        for (const auto& step : steps) {
            auto id = ingestStep(step, serverApplies);
            if (id && !serverApplies) acknowledged.push_back(*id);
        }
        for (const auto& miss : misses) ingestMiss(miss);
        for (const auto& outcome : outcomes) ingestOutcome(outcome);
        for (const auto& run : refused) ingest::storeRun(run);

        if (!acknowledged.empty()) {
            try {
                TavikSync::callGateway("/automations/ack", {{"steps", acknowledged}}, false);
            } catch (...) {
                // Unacknowledged steps come again; their effects repeat harmlessly.
            }
        }

        const auto seq = pageSeq(answer);
        const std::int64_t requestedWith = since;
        if (seq && *seq > since) {
            store.setMetaValue(kCursorKey, std::to_string(*seq));
            since = *seq;
        }
        const double now = clock().now();
        status().mutate([&](json& s) {
            s["lastPull"] = std::to_string(runs.size()) + " runs \u00B7 " + std::to_string(steps.size()) +
                            " steps \u00B7 " + std::to_string(misses.size()) + " misses \u00B7 " +
                            std::to_string(outcomes.size()) + " outcomes";
            s["lastPullAt"] = now;
            s["seq"] = seq.value_or(requestedWith);
            s["state"] = "running";
        });

        if (!serverApplies && (!runs.empty() || !outcomes.empty())) {
            const AutomationStore automations(store, clock());
            if (automations.promoteWinners(automations.variantStats())) {
                MainThread::post([] { NotificationCenter::defaultCenter().post("tavik.automations.edited"); });
            }
        }
        if (!runs.empty() || !steps.empty() || !misses.empty() || !outcomes.empty()) {
            MainThread::post([] {
                if (auto* inbox = InboxModel::live()) inbox->reload(false);
                NotificationCenter::defaultCenter().post("tavik.automations.changed");
            });
        }

        if (!flag(answer, "more") || page + 1 >= kMostPages) return;
    }
}

}  // namespace tavik
