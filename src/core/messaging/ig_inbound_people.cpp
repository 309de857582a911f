// The person behind an Instagram-scoped user id, found or created.
#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_inbound.h"
#include "core/messaging/ig_receipts.h"
#include "core/messaging/ig_sql.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/clock.h"

namespace tavik {
namespace {

bool onlyDigits(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

bool IGInbound::createPerson(const std::string& id, const std::string& igsid, const std::string& handle, bool useHandle,
                             const std::string& origin, const std::string& detail, const std::string& media) {
    const double now = clock_.now();
    DemoSeed::B storedHandle;
    if (useHandle && !handle.empty()) storedHandle = "@" + handle;
    DemoSeed::B storedMedia;
    if (!media.empty()) storedMedia = media;
    return db_.apply("people", "person/" + id, "insert", TavikDB::defaultActor(), [&](sqlite3* h) {
        if (!DemoSeed::exec(
                h,
                "INSERT OR IGNORE INTO people (id, display_name, handle, stage, stage_since, source, "
                "source_detail, source_media, first_seen_at, last_activity_at, updated_at) "
                "VALUES(?,?,?,'new_conversation',?,?,?,?,?,?,?)",
                {id, handle.empty() ? igsid : handle, storedHandle, now, origin, detail, storedMedia, now, now, now}))
            return false;
        // Ignored because another person holds the handle: try again without it.
        Statement exists(h, "SELECT 1 FROM people WHERE id = ?");
        if (!exists) return false;
        exists.bind(1, id);
        if (exists.step() != SQLITE_ROW) return false;
        if (!DemoSeed::exec(h,
                            "INSERT OR IGNORE INTO identities (id, person_id, kind, value, confidence, source, "
                            "updated_at) VALUES(?,?,'igsid',?,1.0,'stated',?)",
                            {"id_" + id + "_igsid", id, igsid, now}))
            return false;
        return DemoSeed::exec(h,
                              "INSERT OR IGNORE INTO events (id, person_id, kind, title, detail, actor_kind, "
                              "occurred_at, updated_at) VALUES(?,?,'source','Conversation started',?,'system',?,?)",
                              {"e_" + id + "_first", id, std::string("Wrote in on Instagram"), now, now});
    });
}

IGInbound::PersonFound IGInbound::personFor(const std::string& igsid, const std::string& handle,
                                            const std::string& origin, const std::string& detail,
                                            const std::string& media) {
    if (igsid.empty()) return {};
    if (auto found = IGReceipts::person(db_, igsid)) {
        if (!handle.empty()) adoptHandle(*found, handle);
        return {found, false};
    }
    const std::string id = IGIds::person(igsid);
    bool committed = createPerson(id, igsid, handle, true, origin, detail, media);
    if (!committed && !handle.empty()) committed = createPerson(id, igsid, handle, false, origin, detail, media);
    if (!committed) return {};
    auto found = IGReceipts::person(db_, igsid);
    if (!found) return {};
    if (auto hook = hooks_().adoptPriorStage) hook(id);
    return {found, handle.empty()};
}

void IGInbound::adoptHandle(const std::string& person, const std::string& handle) {
    if (handle.empty()) return;
    std::optional<std::pair<std::string, std::string>> row;  // handle, display name
    db_.read([&](sqlite3* h) {
        Statement st(h, "SELECT handle, display_name FROM people WHERE id = ?");
        if (!st) return;
        st.bind(1, person);
        if (st.step() == SQLITE_ROW) row.emplace(st.text(0), st.text(1));
    });
    // Only a person still named by its igsid placeholder takes the handle.
    if (!row || !row->first.empty() || !onlyDigits(row->second)) return;
    IGSql::write(db_, "people", "person/" + person, "update",
                 "UPDATE people SET display_name = ?, handle = ?, updated_at = ? WHERE id = ?",
                 {handle, "@" + handle, clock_.now(), person});
}

}  // namespace tavik
