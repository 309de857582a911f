// The drain: pending events, oldest first, each handed to the reader of its
// webhook field and marked with the reader's remark.
#include "core/health/health_log.h"
#include "core/messaging/ig_held_messages.h"
#include "core/messaging/ig_pull.h"
#include "core/messaging/ig_reader_notes.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

constexpr const char* kIgPendingSql =
    "SELECT id, field, ig_id, sender_id, outbound, payload, spam FROM ig_events WHERE applied_at IS NULL "
    "ORDER BY id LIMIT ?";
constexpr const char* kIgMarkSql = "UPDATE ig_events SET applied_at = ?, applied_by = ?, note = ? WHERE id = ?";
constexpr const char* kIgNoteSql = "UPDATE ig_events SET note = ? WHERE id = ? AND applied_at IS NULL";

std::optional<std::string> igCountNote(int changed, const char* nothing) {
    return changed > 0 ? std::nullopt : std::optional<std::string>(nothing);
}

}  // namespace

std::vector<IGPull::Pending> IGPull::pending(int limit) {
    struct Raw {
        Pending row;
        std::optional<std::string> payload;
    };
    std::vector<Raw> raw;
    db_.read([&](sqlite3* h) {
        Statement st(h, kIgPendingSql);
        if (!st) return;
        st.bind(1, limit);
        while (st.step() == SQLITE_ROW) {
            Raw r;
            r.row.id = st.int64(0);
            r.row.field = st.text(1);
            r.row.igId = st.text(2);
            r.row.senderId = st.text(3);
            r.row.outbound = !st.isNull(4) && st.int64(4) == 1;
            r.payload = st.optText(5);
            r.row.spam = st.optText(6);
            raw.push_back(std::move(r));
        }
    });
    // Parsed off the database's queue.
    std::vector<Pending> out;
    out.reserve(raw.size());
    for (auto& r : raw) {
        json parsed = r.payload ? json::parse(*r.payload, nullptr, false) : json();
        if (parsed.is_discarded() || !parsed.is_object()) parsed = json::object();
        r.row.payload = std::make_shared<const json>(std::move(parsed));
        out.push_back(std::move(r.row));
    }
    return out;
}

int IGPull::drain() {
    // Two drains would hand the same rows to the readers twice.
    std::lock_guard lock(drainMutex_);
    const auto rows = pending(kDrainBatch);
    if (rows.empty()) return 0;
    auto held = IGHeldMessages::read(db_);
    int marked = 0;
    for (const auto& row : rows) {
        std::optional<IGHeldMessages::Snapshot> snapshot;
        std::string heldId;
        if (!held.empty() && row.field == "messages") {
            heldId = IGHeldMessages::localId(*row.payload);
            auto it = held.find(heldId);
            if (it != held.end())
                snapshot = IGHeldMessages::snapshot(db_, it->second);
            else
                heldId.clear();
        }
        std::string tag;
        std::optional<std::string> note;
        try {
            note = dispatch(row, tag);
        } catch (const std::exception& e) {
            // Left pending: the next drain hands it to its reader again.
            HealthLog::shared().note(
                kHealthArea, "An Instagram reader failed on event " + std::to_string(row.id) + ": " + e.what(), false);
            continue;
        }
        if (IGReaderNotes::keepsPending(note)) {
            // The reader could not store what the event carries: the event is
            // its only copy, so it stays pending, with the reason, for the
            // next drain to try again.
            db_.apply("ig_events", std::to_string(row.id), "update", TavikDB::defaultActor(), [&](sqlite3* h) {
                return DemoSeed::exec(h, kIgNoteSql, {*note, row.id});
            });
            continue;
        }
        if (snapshot) {
            // The message the attachment repair took out comes back with what
            // the old row carried, and its thread as it was.
            if (!IGHeldMessages::settle(db_, heldId, held.at(heldId), *snapshot)) continue;
            held.erase(heldId);
        }
        bool committed =
            db_.apply("ig_events", std::to_string(row.id), "update", TavikDB::defaultActor(), [&](sqlite3* h) {
                return DemoSeed::exec(h, kIgMarkSql,
                                      {clock_.now(), tag, note ? DemoSeed::B(*note) : std::monostate{}, row.id});
            });
        if (committed) ++marked;
    }
    return marked;
}

std::optional<std::string> IGPull::dispatch(const Pending& row, std::string& tag) {
    const auto& f = row.field;
    const auto& payload = *row.payload;
    auto none = [&]() -> std::optional<std::string> {
        tag = "none";
        return "no reader for " + f;
    };
    if (f == "messaging_postbacks") {
        if (!readers_.postback) return none();
        tag = "postback";
        return readers_.postback(row.senderId, payload);
    }
    if (f == "messages") {
        if (!readers_.inbound) return none();
        tag = "inbound";
        return readers_.inbound(row.senderId, row.outbound, payload, row.spam);
    }
    if (f == "comments" || f == "live_comments") {
        if (!readers_.comment) return none();
        tag = "comment";
        return readers_.comment(row.igId, row.senderId, payload);
    }
    if (f == "messaging_seen" || f == "messaging_deliveries" || f == "message_deliveries") {
        if (!readers_.receipts) return none();
        tag = "receipts";
        return igCountNote(readers_.receipts(f, row.senderId, payload), "nothing matched this receipt");
    }
    if (f == "message_reactions") {
        if (!readers_.reactions) return none();
        tag = "reaction";
        return igCountNote(readers_.reactions(payload), "no message on this Mac for that reaction");
    }
    if (f == "message_edits") {
        if (!readers_.edits) return none();
        tag = "edits";
        const auto edit = payload.find("message_edit");
        if (edit == payload.end() || !edit->is_object()) return "num_edit 0, not an edit";
        const auto count = edit->find("num_edit");
        if (count == edit->end() || !count->is_number_integer() || count->get<std::int64_t>() < 1)
            return "num_edit 0, not an edit";
        if (auto mid = edit->find("mid"); mid != edit->end() && mid->is_string()) {
            if (readers_.edits(mid->get<std::string>()) == 0) return "no message on this Mac for that edit";
        }
        return "a real edit — message marked as edited";
    }
    return none();
}

}  // namespace tavik
