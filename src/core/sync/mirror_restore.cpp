#include "core/sync/mirror_restore.h"

#include "core/net/json_fields.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/store/workspace_access.h"
#include "core/sync/mirror_context.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>

namespace tavik {
namespace {

using nlohmann::json;

// Values in `meta` that say how far this store got: the schema version, the
// mirror's and the access filter's own records, and the cursors of the other
// sync flows. A server copy of them would move this machine's positions.
bool bookkeeping(const std::string& metaKey) {
    static const std::array<const char*, 6> exact = {"schema",       "ig.pull.cursor",    "os.automations.seq",
                                                     "notion.since", "pixel.eventCursor", "restore.lastAt"};
    static const std::array<const char*, 2> prefixes = {"os.mirror.", "workspace.access."};
    for (const char* e : exact) {
        if (metaKey == e) return true;
    }
    for (const char* p : prefixes) {
        if (metaKey.rfind(p, 0) == 0) return true;
    }
    return false;
}

std::string leafOf(const std::string& key) {
    auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// The first local change after `after` that the push still has to send, so
// the push cursor can move past the restore's own rows without passing it.
std::int64_t pushCursorAfterRestore(MirrorContext& ctx, std::int64_t after) {
    std::int64_t next = after;
    ctx.db.read([&](sqlite3* h) {
        std::string excluded;
        for (size_t i = 0; i < MirrorTables::excludedTables().size(); ++i) excluded += i ? ",?" : "?";
        Statement first(h,
                        "SELECT MIN(seq) FROM changes WHERE seq > ? AND substr(op,1,6) <> 'remote' "
                        "AND substr(op,1,7) <> 'restore' AND actor <> 'remote' AND tbl NOT IN (" +
                            excluded + ")");
        std::optional<std::int64_t> pending;
        if (first) {
            first.bind(1, after);
            int i = 2;
            for (const auto& t : MirrorTables::excludedTables()) first.bind(i++, t);
            if (first.step() == SQLITE_ROW && !first.isNull(0)) pending = first.int64(0);
        }
        if (pending) {
            next = std::max(after, *pending - 1);
            return;
        }
        Statement last(h, "SELECT COALESCE(MAX(seq),0) FROM changes");
        if (last && last.step() == SQLITE_ROW) next = std::max(after, last.int64(0));
    });
    return next;
}

}  // namespace

bool MirrorRestore::writable(const std::string& table, const std::string& key) {
    if (table == "changes") return false;
    if (table == "meta" && bookkeeping(leafOf(key))) return false;
    return true;
}

MirrorRestore::Result MirrorRestore::run(MirrorContext& ctx) {
    Result result;
    std::int64_t since = 0;
    int pagesDone = 0;
    std::int64_t unwritten = 0;
    bool cutOff = false;
    std::string stopped;

    for (int request = 1; request <= kRequestsPerRestore; ++request) {
        const auto revision = ctx.db.metaValue(kAccessRevisionKey).value_or("");
        json answer;
        try {
            answer = ctx.post("/os/pull", json{{"since", since}, {"accessVersion", 2}, {"accessRevision", revision}},
                              ctx.stop);
        } catch (const std::exception& e) {
            stopped = std::string("failed: ") + e.what();
            break;
        }
        if (!boolField(answer, "ok").value_or(false)) {
            auto why = textField(answer, "error").value_or("");
            stopped = "failed: " + (why.empty() ? std::string("no ok") : why);
            break;
        }
        auto access = answer.find("access");
        if (access == answer.end() || !access->is_object() || !WorkspaceAccess::apply(*access, ctx.db)) {
            stopped = "Workspace access unavailable";
            break;
        }
        auto rows = answer.find("rows");
        if (rows != answer.end()) {
            forEachRowOnQueue(ctx.db, *rows, [&](TavikDB::Batch& batch, const json& change) {
                const auto table = textField(change, "tbl").value_or("");
                const auto key = textField(change, "key").value_or("");
                if (!MirrorTables::safe(table) || key.empty()) return true;
                if (!writable(table, key)) return true;
                const bool remove = textField(change, "op").value_or("") == "delete";
                auto row = change.find("row");
                if (!remove && (row == change.end() || !row->is_object())) return true;
                if (!remove && table == "meta" && !writable(table, textField(*row, "key").value_or(""))) return true;
                sqlite3* h = batch.handle();
                if (!h || ctx.tables.columns(h, table).empty()) return true;  // a table this store does not have
                // A closed write gate refuses the write like a failing one.
                const bool committed =
                    remove ? batch.apply(table, key, "restore-delete", TavikDB::defaultActor(),
                                         [&](sqlite3* db) { return ctx.tables.remove(db, table, key); })
                           : batch.apply(table, key, "restore", TavikDB::defaultActor(),
                                         [&](sqlite3* db) { return ctx.tables.upsert(db, table, *row); });
                if (!committed)
                    ++unwritten;
                else if (remove)
                    ++result.deleted;
                else
                    ++result.rows;
                return true;
            });
        }
        WorkspaceAccess::acknowledge(*access, ctx.db);
        since = integerField(answer, "seq").value_or(since);
        ++pagesDone;
        auto more = answer.find("more");
        const bool hasMore = more != answer.end() && more->is_boolean() && more->get<bool>();
        if (!hasMore) break;
        if (request == kRequestsPerRestore) cutOff = true;
        if (ctx.stop.stop_requested()) {
            stopped = "failed: cancelled";
            break;
        }
    }

    // The pages written so far replaced what the pull had applied from them,
    // so the pull goes on from where the restore ended.
    if (pagesDone > 0) ctx.db.setMetaValue(kPullCursorKey, std::to_string(since));
    if (!stopped.empty()) {
        result.note = stopped;
        return result;
    }

    // Past the restore's own rows, but never past a local change that the
    // push has not delivered yet.
    std::int64_t pushed = 0;
    if (auto text = ctx.db.metaValue(kPushCursorKey)) pushed = parseMirrorSeq(*text).value_or(0);
    ctx.db.setMetaValue(kPushCursorKey, std::to_string(pushCursorAfterRestore(ctx, pushed)));
    ctx.tables.forget();
    if (auto inbox = ctx.inboxReload.get()) MainThread::post([inbox] { inbox(false); });
    NotificationCenter::defaultCenter().post(kAutomationsChanged);

    std::string missing;
    if (cutOff) missing = "the server had more to send after " + std::to_string(kRequestsPerRestore) + " requests";
    if (unwritten > 0) {
        if (!missing.empty()) missing += "; ";
        missing += std::to_string(unwritten) + (unwritten == 1 ? " row" : " rows") + " could not be written";
    }
    result.complete = missing.empty();
    result.note = result.complete ? "restored" : "incomplete: " + missing;
    return result;
}

}  // namespace tavik
