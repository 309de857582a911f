// The launch's repair passes over the event log: stored events of certain
// kinds are re-opened so the readers apply them anew, and voice messages
// without their audio are handed to the fetch that restores it.
#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_held_messages.h"
#include "core/messaging/ig_pull.h"
#include "core/platform/system_log.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/mirror_tables.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <set>

namespace tavik {
namespace {

using nlohmann::json;

constexpr const char* kIgEchoesDone = "os.ig.echoes.reclaimed.v2";
constexpr const char* kIgReactionsDone = "os.ig.reactions.reclaimed.v1";
constexpr const char* kIgAttachmentsDone = "os.ig.attachments.reclaimed";

constexpr const char* kIgSetDone = "INSERT OR REPLACE INTO meta (key, value) VALUES (?, '1')";

constexpr const char* kIgEchoDelivery =
    "UPDATE messages SET delivered_at = sent_at WHERE direction = 'out' AND id LIKE 'm_ig_%' AND delivered_at IS NULL";
constexpr const char* kIgEchoReopen =
    "UPDATE ig_events SET applied_by = 'none', applied_at = NULL, note = 'unmarked so the echo reader can have it' "
    "WHERE field = 'messages' AND note = 'echo of our own send'";
// Rows of field 'unknown' that carry an edit come back too; the drain has no
// reader for that field and marks them "none" again.
constexpr const char* kIgReactionReopen =
    "UPDATE ig_events SET applied_by = 'none', applied_at = NULL, "
    "note = 'unmarked so the reaction and edit readers can have it' "
    "WHERE field IN ('message_reactions', 'message_edits') OR (field = 'unknown' AND payload LIKE '%message_edit%')";
constexpr const char* kIgAttachmentReopen =
    "UPDATE ig_events SET applied_by = 'none', applied_at = NULL, "
    "note = 'unmarked so the attachment reader can have it again' "
    "WHERE field = 'messages' AND payload LIKE '%\"attachments\"%'";

constexpr const char* kIgAutomationVoice =
    "SELECT m.id, json_extract(n.config_json, '$.audioUrl'), IFNULL(m.media_path,'') FROM messages m "
    "JOIN automation_nodes n ON n.automation_id = m.automation_id WHERE m.kind = 'voice' AND n.kind = 'voice' "
    "AND IFNULL(m.automation_id,'') <> '' AND IFNULL(m.media_path,'') = '' "
    "AND json_extract(n.config_json, '$.audioUrl') IS NOT NULL ORDER BY m.id, n.rowid";
constexpr const char* kIgInstagramVoice =
    "SELECT m.id, json_extract(e.payload, '$.message.attachments[0].payload.url'), IFNULL(m.media_path,'') "
    "FROM ig_events e JOIN messages m ON m.external_id = json_extract(e.payload, '$.message.mid') "
    "WHERE e.payload LIKE '%\"type\":\"audio\"%' AND m.kind = 'voice' "
    "AND (IFNULL(m.media_path,'') = '' OR IFNULL(m.duration_ms, 0) = 0) ORDER BY e.id";

// One statement as a change-logged write, with the pass's done-mark set in
// the same transaction when `done` names one.
bool igRepairWrite(TavikDB& db, const std::string& table, const std::string& key, const char* sql,
                   const char* done = nullptr) {
    return db.apply(table, key, "update", TavikDB::defaultActor(), [&](sqlite3* h) {
        if (!DemoSeed::exec(h, sql, {})) return false;
        return !done || DemoSeed::exec(h, kIgSetDone, {std::string(done)});
    });
}

bool igPassDone(TavikDB& db, const char* key) { return db.metaValue(key) == "1"; }

}  // namespace

void IGPull::step(std::string_view name) {
    if (options_.repairStep) options_.repairStep(name);
}

void IGPull::repair() {
    reclaimEchoes();
    reclaimReactionsAndEdits();
    reclaimVoiceAudio();
    reclaimAttachments();
}

// Each one-time pass sets its done-mark in the transaction of its last write,
// so a pass that was cut short or refused runs again at the next launch.
void IGPull::reclaimEchoes() {
    if (igPassDone(db_, kIgEchoesDone)) return;
    igRepairWrite(db_, "messages", "echo-delivery", kIgEchoDelivery);
    igRepairWrite(db_, "ig_events", "echo-reclaim", kIgEchoReopen, kIgEchoesDone);
    step("echoes.reopened");
    drain();
}

void IGPull::reclaimReactionsAndEdits() {
    if (igPassDone(db_, kIgReactionsDone)) return;
    igRepairWrite(db_, "ig_events", "reaction-reclaim", kIgReactionReopen, kIgReactionsDone);
    step("reactions.reopened");
    drain();
}

void IGPull::reclaimAttachments() {
    if (!igPassDone(db_, kIgAttachmentsDone)) {
        std::vector<std::string> payloads;
        db_.read([&](sqlite3* h) {
            Statement st(h, "SELECT payload FROM ig_events WHERE field = 'messages' ORDER BY id");
            while (st && st.step() == SQLITE_ROW) payloads.push_back(st.text(0));
        });
        std::vector<std::string> ids;
        std::set<std::string> seen;
        for (const auto& text : payloads) {
            const json payload = json::parse(text, nullptr, false);
            if (!payload.is_object()) continue;
            auto message = payload.find("message");
            if (message == payload.end() || !message->is_object()) continue;
            auto attachments = message->find("attachments");
            if (attachments == message->end() || !attachments->is_array() || attachments->empty()) continue;
            auto id = IGHeldMessages::localId(payload);
            if (!id.empty() && seen.insert(id).second) ids.push_back(std::move(id));
        }
        if (ids.empty()) {
            db_.setMetaValue(kIgAttachmentsDone, "1");
            return;
        }
        // Held, deleted and re-opened together: a stop anywhere leaves either
        // all of it or none of it.
        MirrorTables tables;
        const bool reopened =
            db_.apply("ig_events", "attachment-reclaim", "update", TavikDB::defaultActor(), [&](sqlite3* h) {
                for (const auto& id : ids) {
                    auto row = tables.rowJSON(h, "messages", id);
                    if (!row) continue;
                    if (!IGHeldMessages::hold(h, id, *row)) return false;
                    if (!DemoSeed::exec(h, "DELETE FROM messages WHERE id = ?", {id})) return false;
                }
                return DemoSeed::exec(h, kIgAttachmentReopen, {}) &&
                       DemoSeed::exec(h, kIgSetDone, {std::string(kIgAttachmentsDone)});
            });
        if (!reopened) return;
        step("attachments.reopened");
    }
    // Also finishes a pass an earlier launch stopped before its drain.
    if (!IGHeldMessages::read(db_).empty()) drain();
}

void IGPull::reclaimVoiceAudio() {
    std::vector<VoiceRepair> found;
    std::set<std::string> automationIds;
    db_.read([&](sqlite3* h) {
        auto collect = [&](const char* sql, bool once) {
            Statement st(h, sql);
            while (st && st.step() == SQLITE_ROW) {
                VoiceRepair v{st.text(0), st.text(1), st.text(2), std::nullopt};
                if (v.messageId.empty() || v.url.rfind("https://", 0) != 0) continue;
                if (once && !automationIds.insert(v.messageId).second) continue;
                found.push_back(std::move(v));
            }
        };
        collect(kIgAutomationVoice, true);
        collect(kIgInstagramVoice, false);
    });
    if (found.empty()) return;
    for (auto& v : found) {
        if (!v.mediaPath.empty()) {
            if (auto file = AvatarFile::resolve(v.mediaPath, AvatarFile::kInstagramFolder))
                v.localFile = file->string();
        }
    }
    if (options_.voiceRepair) {
        options_.voiceRepair(std::move(found));
        return;
    }
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
        systemLog("tavik.native: voice audio repair is not built yet; " + std::to_string(found.size()) +
                  " voice message(s) wait for their audio");
}

}  // namespace tavik
