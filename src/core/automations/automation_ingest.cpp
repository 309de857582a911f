// Runs and steps the engine reports, written so that taking them twice
// changes nothing: runs upserted, steps replaced, a sent message recorded once
// per Instagram message id. Effects the server leaves to this machine are
// applied by `applyEffect`; handoffs tell the team and raise an alert.
//
// Everything here runs on the pull's thread, each statement on the
// database's queue. Texts that name a lead are composed on the main thread,
// the only place the live inbox's rows may be read.
#include "core/automations/automation_ingest.h"
#include "core/automations/automation_sent_content.h"
#include "core/automations/automation_sync.h"
#include "core/automations/automation_vocabulary.h"

#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_receipts.h"
#include "core/messaging/ig_threads.h"
#include "core/messaging/inbox_alerts.h"
#include "core/messaging/inbox_model.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/team/actor.h"
#include "core/team/channel_store.h"
#include "core/util/clock.h"
#include "core/util/main_thread.h"
#include "core/util/utf8.h"
#include "core/util/uuid.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <vector>

namespace tavik {
namespace {

using nlohmann::json;
namespace ingest = automation_ingest;

// Alerts of steps the server applied itself are raised only this long after.
constexpr double kFreshAlertSeconds = 900;
constexpr std::int64_t kDefaultHandoffHours = 24;

constexpr const char* kRunUpsert =
    "INSERT INTO automation_runs(id, automation_id, person_id, thread_id, state, skip_reason, last_node_id, due_at, "
    "started_at, ended_at, updated_at, igsid) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)\n"
    "ON CONFLICT(id) DO UPDATE SET state = excluded.state, skip_reason = excluded.skip_reason,\n"
    "  last_node_id = excluded.last_node_id, due_at = excluded.due_at, ended_at = excluded.ended_at,\n"
    "  updated_at = excluded.updated_at,\n"
    "  person_id = COALESCE(excluded.person_id, automation_runs.person_id),\n"
    "  thread_id = COALESCE(excluded.thread_id, automation_runs.thread_id)";
constexpr const char* kStepReplace =
    "INSERT OR REPLACE INTO automation_steps(id, run_id, node_id, outcome, detail, message_id, at, meta_json, "
    "applied_at) VALUES(?,?,?,?,?,?,?,?,?)";
constexpr const char* kRunOwner =
    "SELECT IFNULL(person_id,''), automation_id, IFNULL(igsid,'') FROM automation_runs WHERE id = ?";
constexpr const char* kMessageKnown = "SELECT 1 FROM messages WHERE external_id = ? LIMIT 1";
constexpr const char* kSentInsert =
    "INSERT INTO messages(id, thread_id, direction, actor_id, kind, body, media_path, media_link, duration_ms, "
    "sent_at, updated_at, automation_id, external_id, delivered_at, send_state) "
    "VALUES(?,?,'out',?,?,?,?,?,?,?,?,?,?,?,'sent')";
constexpr const char* kMissInsert =
    "INSERT OR IGNORE INTO automation_misses(id, person_id, thread_id, text, surface, reason, at) "
    "VALUES(?,?,?,?,?,?,?)";
constexpr const char* kOutcomeInsert =
    "INSERT OR IGNORE INTO automation_outcomes(id, person_id, igsid, kind, value, amount_cents, run_id, "
    "automation_id, at) VALUES(?,?,?,?,?,?,?,?,?)";
constexpr const char* kSentThreadTouch =
    "UPDATE threads SET last_message_at = MAX(IFNULL(last_message_at, 0), ?), updated_at = ? WHERE id = ?";

DemoSeed::B orNull(const std::optional<double>& value) { return value ? DemoSeed::B(*value) : DemoSeed::B(); }

DemoSeed::B textOrNull(const std::optional<std::string>& value) {
    return value ? DemoSeed::textOrNull(*value) : DemoSeed::B();
}

// The meta as compact JSON; "{}" when it cannot be written (text that is not UTF-8).
std::string metaText(const json& meta) {
    try {
        return meta.dump();
    } catch (const json::exception&) {
        return "{}";
    }
}

// A whole number of hours from the engine; the default when it is none or
// does not fit.
std::int64_t handoffHours(const json& meta) {
    auto hours = ingest::number(meta, "hours");
    if (!hours) return kDefaultHandoffHours;
    const double whole = std::trunc(*hours);
    if (!(whole > -9.2e18 && whole < 9.2e18)) return kDefaultHandoffHours;
    return static_cast<std::int64_t>(whole);
}

// Milliseconds of a voice message: NULL unless a positive length that fits.
DemoSeed::B voiceMs(const json& meta) {
    auto seconds = ingest::number(meta, "voiceSeconds");
    if (!seconds || !(*seconds > 0)) return std::monostate{};
    const double ms = std::trunc(*seconds * 1000);
    if (!(ms < 9.2e18)) return std::monostate{};
    return static_cast<std::int64_t>(ms);
}

// Cents as a whole number; 0 for anything else (49.99, text, a number past 64 bits).
std::int64_t amountCents(const json& outcome) {
    auto it = outcome.find("amountCents");
    if (it == outcome.end()) return 0;
    if (it->is_number_unsigned()) {
        const auto cents = it->get<std::uint64_t>();
        return cents <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                   ? static_cast<std::int64_t>(cents)
                   : 0;
    }
    return it->is_number_integer() ? it->get<std::int64_t>() : 0;
}

}  // namespace

namespace automation_ingest {

std::optional<std::string> text(const json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::optional<double> number(const json& record, const char* key) {
    if (!record.is_object()) return std::nullopt;
    auto it = record.find(key);
    if (it == record.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::string runState(const json& run) { return text(run, "state").value_or("running"); }

RunWrite storeRun(const json& run) {
    auto id = text(run, "id");
    auto automation = text(run, "automationId");
    if (!id || !automation) return RunWrite::skipped;
    const std::string igsid = text(run, "igsid").value_or("");
    TavikDB& db = AutomationSync::db();
    const Clock& clock = AutomationSync::clock();

    auto person = AutomationSync::person(igsid);
    std::optional<std::string> thread;
    if (person) thread = IGThreads(db, clock).instagram(*person, false);
    const double now = clock.now();
    const bool stored = db.apply("automation_runs", *id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(
            h, kRunUpsert,
            {*id, *automation, textOrNull(person), textOrNull(thread), runState(run),
             textOrNull(text(run, "skipReason")), textOrNull(text(run, "lastNodeId")), orNull(number(run, "dueAt")),
             number(run, "startedAt").value_or(now), orNull(number(run, "endedAt")), now, igsid});
    });
    return stored ? RunWrite::stored : RunWrite::refused;
}

std::string leadName(const std::string& person) {
    if (auto* model = InboxModel::live()) {
        for (const auto& row : model->rows()) {
            if (row && row->id == person) return row->displayName;
        }
    }
    return "a lead";
}

void withLeadName(const std::string& person, std::function<void(const std::string&)> work) {
    MainThread::post([person, work = std::move(work)] { work(leadName(person)); });
}

std::string handoffNote(const std::string& automation, const std::string& name, std::int64_t hours) {
    return "\u270B **" + automation + "** handed " + name + " to you \u2014 it resumes after " + std::to_string(hours) +
           "h of quiet.";
}

std::string notifyNote(const std::string& label, const std::string& name, const std::string& text) {
    if (text.empty()) return "\u2699\uFE0F **" + label + "** ran for " + name + ".";
    return "\u2699\uFE0F **" + label + "** \u2014 " + name + ": " + text;
}

std::string notifyAlert(const std::string& name, const std::string& text) {
    return text.empty() ? name : name + ": " + text;
}

void handOff(const std::string& automation, const std::string& person, std::int64_t hours, bool note) {
    withLeadName(person, [automation, person, hours, note](const std::string& name) {
        if (note) {
            ChannelStore(AutomationSync::db())
                .post(handoffNote(automation, name, hours), Actor::me(), {}, person, ChannelStore::kGeneral,
                      std::nullopt, std::nullopt);
        }
        InboxAlerts::tell(automation + " needs a human", name + " is waiting on you.", person, std::nullopt);
    });
}

void notifyAlertLater(const std::string& person, const std::string& text) {
    withLeadName(person, [person, text](const std::string& name) {
        InboxAlerts::tell(name, notifyAlert(name, text), person, std::nullopt);
    });
}

std::optional<std::string> mediaPath(const std::string& reported) {
    // Outside text names a file here only as "<media folder>/<name>": never
    // absolute, never climbing, never an empty or "." segment.
    if (reported.empty() || reported.find('\0') != std::string::npos || reported.find('\\') != std::string::npos)
        return std::nullopt;
    std::vector<std::string_view> segments;
    std::string_view rest = reported;
    for (;;) {
        const auto slash = rest.find('/');
        segments.push_back(rest.substr(0, slash));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (segments.size() < 2 || !AvatarFile::isMediaFolder(segments.front())) return std::nullopt;
    for (auto segment : segments) {
        if (segment.empty() || segment == "." || segment == "..") return std::nullopt;
    }
    return reported;
}

}  // namespace automation_ingest

void AutomationSync::ingestRun(const json& run) { ingest::storeRun(run); }

std::optional<std::string> AutomationSync::person(const std::string& igsid) {
    if (igsid.empty()) return std::nullopt;
    if (auto found = IGReceipts::person(db(), igsid)) return found;
    IGInbound inbound(db(), clock());
    return inbound.personFor(igsid, "", "dm", "", "").person;
}

std::pair<std::optional<std::string>, std::string> AutomationSync::runOwner(const std::string& runId,
                                                                            const std::string& igsid) {
    struct Row {
        std::string person, automation, igsid;
    };
    std::optional<Row> row;
    db().read([&](sqlite3* h) {
        Statement st = Statement::kept(h, kRunOwner);
        if (!st) return;
        st.bind(1, runId);
        if (st.step() == SQLITE_ROW) row = Row{st.text(0), st.text(1), st.text(2)};
    });
    // Outside the read: finding a person may write on the database's queue.
    std::optional<std::string> owner;
    std::string automation;
    if (row) {
        automation = row->automation;
        if (!row->person.empty())
            owner = row->person;
        else
            owner = person(row->igsid);
    }
    if (!owner && !igsid.empty()) owner = person(igsid);
    return {owner, automation};
}

std::optional<std::string> AutomationSync::ingestStep(const json& step, bool alertOnly) {
    auto id = ingest::text(step, "id");
    auto runId = ingest::text(step, "runId");
    if (!id || !runId) return std::nullopt;
    const double now = clock().now();
    const std::string outcome = ingest::text(step, "outcome").value_or("");
    const auto metaAt = step.find("meta");
    const json meta = metaAt != step.end() && metaAt->is_object() ? *metaAt : json::object();
    const double at = ingest::number(step, "at").value_or(now);
    const auto appliedAt = ingest::number(step, "appliedAt");
    const auto messageId = ingest::text(step, "messageId");

    db().apply("automation_steps", *id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(
            h, kStepReplace,
            {*id, *runId, ingest::text(step, "nodeId").value_or(""), outcome, textOrNull(ingest::text(step, "detail")),
             textOrNull(messageId), at, metaText(meta), orNull(appliedAt)});
    });

    auto [person, automation] = runOwner(*runId, ingest::text(meta, "igsid").value_or(""));
    const std::string kind = ingest::text(meta, "kind").value_or("");

    if (alertOnly) {
        if (!appliedAt || !(now - at < kFreshAlertSeconds) || !person) return std::nullopt;
        if (outcome == "waiting" && kind == "handoff") {
            ingest::handOff(automation, *person, 0, false);
        } else if (outcome == "effect" && kind == "notify" &&
                   AutomationNotifyVia::key(ingest::text(meta, "via").value_or("")) != "channel") {
            ingest::notifyAlertLater(*person, ingest::text(meta, "text").value_or(""));
        }
        return std::nullopt;
    }

    if (outcome == "sent") {
        if (person && messageId && !messageId->empty()) recordSent(*person, automation, *messageId, at, meta);
        return std::nullopt;
    }
    if (outcome == "effect") {
        if (appliedAt || !person) return std::nullopt;
        return applyEffect(meta, *person, automation) ? id : std::nullopt;
    }
    if (outcome == "waiting") {
        if (appliedAt || !person || kind != "handoff") return std::nullopt;
        ingest::handOff(automation, *person, handoffHours(meta), true);
        return id;
    }
    return std::nullopt;
}

void AutomationSync::recordSent(const std::string& person, const std::string& automation, const std::string& messageId,
                                double at, const json& meta) {
    TavikDB& store = db();
    bool known = false;
    store.read([&](sqlite3* h) {
        Statement st = Statement::kept(h, kMessageKnown);
        if (!st) return;
        st.bind(1, messageId);
        known = st.step() == SQLITE_ROW;
    });
    if (known) return;
    auto thread = IGThreads(store, clock()).instagram(person, true);
    if (!thread) return;

    const AutomationSentContent content(meta);
    const std::string id = "m_" + uuidV4(UuidCase::lower);
    const double now = clock().now();
    store.apply("messages", id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(h, kSentInsert,
                              {id, *thread, Actor::me(), content.kind, DemoSeed::textOrNull(content.text),
                               textOrNull(ingest::mediaPath(ingest::text(meta, "voicePath").value_or(""))),
                               DemoSeed::textOrNull(content.media), voiceMs(meta), at, now,
                               DemoSeed::textOrNull(automation), messageId, at}) &&
               DemoSeed::exec(h, kSentThreadTouch, {at, now, *thread});
    });
}

// Misses and outcomes are history: the first version of an id stays, and a
// lead is only looked up, never created for them.
void AutomationSync::ingestMiss(const json& miss) {
    auto id = ingest::text(miss, "id");
    if (!id) return;
    const std::string igsid = ingest::text(miss, "igsid").value_or("");
    std::optional<std::string> person, thread;
    if (!igsid.empty()) person = IGReceipts::person(db(), igsid);
    if (person) thread = IGThreads(db(), clock()).instagram(*person, false);
    const double at = ingest::number(miss, "at").value_or(clock().now());
    db().apply("automation_misses", *id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(
            h, kMissInsert,
            {*id, textOrNull(person), textOrNull(thread), ingest::text(miss, "text").value_or(""),
             ingest::text(miss, "surface").value_or("dm"), ingest::text(miss, "reason").value_or(""), at});
    });
}

void AutomationSync::ingestOutcome(const json& outcome) {
    auto id = ingest::text(outcome, "id");
    if (!id) return;
    const std::string igsid = ingest::text(outcome, "igsid").value_or("");
    std::optional<std::string> person;
    if (!igsid.empty()) person = IGReceipts::person(db(), igsid);
    const double at = ingest::number(outcome, "at").value_or(clock().now());
    db().apply("automation_outcomes", *id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        return DemoSeed::exec(
            h, kOutcomeInsert,
            {*id, textOrNull(person), igsid, ingest::text(outcome, "kind").value_or(""),
             ingest::text(outcome, "value").value_or(""), amountCents(outcome),
             ingest::text(outcome, "runId").value_or(""), ingest::text(outcome, "automationId").value_or(""), at});
    });
}

}  // namespace tavik
