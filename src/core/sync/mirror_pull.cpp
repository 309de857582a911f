#include "core/sync/mirror_pull.h"

#include "core/health/health_log.h"
#include "core/net/json_fields.h"
#include "core/net/url_error.h"
#include "core/store/tavik_db.h"
#include "core/store/workspace_access.h"
#include "core/sync/mirror_context.h"
#include "core/sync/mirror_push.h"
#include "core/util/main_thread.h"
#include "core/util/notification_center.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

constexpr const char* kHealthArea = "mirror";

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A row that cannot be written holds its page, and every later page waits
// behind it; say so once, with the row, so the stall can be found.
void noteStall(MirrorContext& ctx, const std::string& table, const std::string& key) {
    const auto identity = table + kIdentitySeparator + key;
    const bool fresh = ctx.notedStalls.mutate([&](std::set<std::string>& s) { return s.insert(identity).second; });
    if (!fresh) return;
    HealthLog::shared().note(
        kHealthArea,
        "the server's change to " + table + " " + key + " could not be written; later changes wait behind it", true);
}

void noteUnfetched(MirrorContext& ctx, const std::string& why) {
    const auto identity = std::string("/os/pull") + kIdentitySeparator + why;
    const bool fresh = ctx.notedStalls.mutate([&](std::set<std::string>& s) { return s.insert(identity).second; });
    if (!fresh) return;
    HealthLog::shared().note(
        kHealthArea, "the server's changes could not be fetched (" + why + "); the pull tries again later", true);
}

void clearStalls(MirrorContext& ctx) {
    const bool had = ctx.notedStalls.mutate([](std::set<std::string>& s) {
        const bool any = !s.empty();
        s.clear();
        return any;
    });
    if (had) HealthLog::shared().clear(kHealthArea);
}

}  // namespace

std::optional<std::int64_t> MirrorPull::cursor(MirrorContext& ctx) {
    auto text = ctx.db.metaValue(kPullCursorKey);
    if (!text || text->empty()) return std::nullopt;
    return parseMirrorSeq(*text);
}

std::set<std::string> MirrorPull::unpushed(MirrorContext& ctx) {
    std::set<std::string> out;
    const auto next = MirrorPush::ledger(ctx, MirrorPush::cursor(ctx));
    ctx.db.read([&](sqlite3* h) {
        for (const auto& e : next.entries) {
            auto parts = ctx.tables.keyParts(h, e.tbl, e.key);
            if (!parts) continue;
            std::string key;
            for (size_t i = 0; i < parts->size(); ++i) {
                if (i) key += "|";
                key += (*parts)[i].second;
            }
            out.insert(e.tbl + kIdentitySeparator + key);
        }
    });
    return out;
}

MirrorPull::Applied MirrorPull::applyUpsert(MirrorContext& ctx, TavikDB::Batch& batch, const std::string& table,
                                            const std::string& key, const json& row) {
    sqlite3* h = batch.handle();
    if (!h || ctx.tables.columns(h, table).empty()) return Applied::nothing;
    auto local = ctx.tables.rowJSON(h, table, key);
    if (local && MirrorTables::sameRow(*local, row)) return Applied::nothing;
    if (batch.apply(table, key, "remote", "remote", [&](sqlite3* db) { return ctx.tables.upsert(db, table, row); }))
        return Applied::written;
    return batch.writesEnabled() ? Applied::failed : Applied::gateClosed;
}

MirrorPull::Applied MirrorPull::applyDelete(MirrorContext& ctx, TavikDB::Batch& batch, const std::string& table,
                                            const std::string& key) {
    sqlite3* h = batch.handle();
    if (!h || !ctx.tables.rowJSON(h, table, key)) return Applied::nothing;
    if (batch.apply(table, key, "remote-delete", "remote",
                    [&](sqlite3* db) { return ctx.tables.remove(db, table, key); }))
        return Applied::written;
    return batch.writesEnabled() ? Applied::failed : Applied::gateClosed;
}

void MirrorPull::followUps(MirrorContext& ctx, bool accessChanged, const std::set<std::string>& tables) {
    auto inbox = accessChanged ? ctx.inboxReload.get() : std::function<void(bool)>();
    auto team = tables.count("team") ? ctx.teamLoad.get() : std::function<void()>();
    bool automations = false;
    for (const auto& t : tables) automations = automations || t.rfind("automation", 0) == 0;
    MainThread::post([inbox, team, automations] {
        if (inbox) inbox(false);
        if (team) team();
        if (automations) NotificationCenter::defaultCenter().post(kAutomationsChanged);
    });
}

int MirrorPull::live(MirrorContext& ctx) {
    const bool started = ctx.pulling.mutate([](bool& running) {
        if (running) return false;
        running = true;
        return true;
    });
    if (!started) return 0;
    struct Clear {
        MirrorContext& ctx;
        ~Clear() { ctx.pulling.set(false); }
    } clear{ctx};

    auto since = cursor(ctx);
    if (!since) {
        // A machine that never pulled starts at the server's position; the
        // history before it is the restore's business.
        try {
            auto answer = ctx.post("/os/status", json::object(), ctx.stop);
            auto it = answer.find("seq");
            if (it != answer.end()) {
                if (auto whole = integerField(answer, "seq")) {
                    ctx.db.setMetaValue(kPullCursorKey, std::to_string(*whole));
                } else if (it->is_number_float()) {
                    const double d = it->get<double>();
                    if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
                        ctx.db.setMetaValue(kPullCursorKey, std::to_string(static_cast<std::int64_t>(d)));
                }
            }
        } catch (const std::exception&) {}
        return 0;
    }

    const auto waiting = unpushed(ctx);
    const std::string ownEnding = "@" + ctx.deviceTag;
    int applied = 0;
    bool accessChanged = false;
    std::set<std::string> changedTables;
    std::set<std::string> overwritten;  // rows this call wrote

    for (int request = 1; request <= kRequestsPerCall; ++request) {
        const auto localRevision = ctx.db.metaValue(kAccessRevisionKey).value_or("");
        json answer;
        try {
            answer = ctx.post(
                "/os/pull", json{{"since", *since}, {"accessVersion", 2}, {"accessRevision", localRevision}}, ctx.stop);
        } catch (const UrlError& e) {
            // A page that did not arrive (too large, too slow, cut off) would
            // otherwise leave the pull answering 0 with nothing to say why.
            if (!e.is(UrlErrorCode::cancelled)) noteUnfetched(ctx, e.what());
            break;
        } catch (const std::exception&) {
            break;
        }
        if (!boolField(answer, "ok").value_or(false)) break;
        auto access = answer.find("access");
        if (access == answer.end() || !access->is_object()) break;
        const bool sameRevision = access->contains("revision") && (*access)["revision"].is_string() &&
                                  (*access)["revision"].get<std::string>() == localRevision;
        if (!WorkspaceAccess::apply(*access, ctx.db)) break;
        if (!sameRevision) {
            ++applied;
            accessChanged = true;
        }

        bool incomplete = false;
        std::vector<std::pair<std::string, std::string>> stalled;
        auto rows = answer.find("rows");
        if (rows != answer.end()) {
            forEachRowOnQueue(ctx.db, *rows, [&](TavikDB::Batch& batch, const json& change) {
                if (ctx.stop.stop_requested()) {
                    incomplete = true;
                    return false;
                }
                const auto table = textField(change, "tbl").value_or("");
                const auto key = textField(change, "key").value_or("");
                if (!MirrorTables::safe(table) || key.empty()) return true;
                if (MirrorTables::excluded(table) && table != "link_clicks" && table != "team_reads") return true;
                const auto actor = textField(change, "actor").value_or("");
                const auto identity = table + kIdentitySeparator + key;
                // This machine's own change is already here, unless this
                // pull has just written an older change of the same row
                // over it (one that was held back until the push): then
                // the own row is written again, so this machine ends
                // where the server does.
                if (endsWith(actor, ownEnding) && !overwritten.count(identity)) return true;
                if (actor != "access" && waiting.count(identity)) {
                    incomplete = true;  // a local change of this row waits for the push
                    return true;
                }
                Applied outcome;
                if (textField(change, "op").value_or("") == "delete") {
                    outcome = applyDelete(ctx, batch, table, key);
                } else if (auto row = change.find("row"); row != change.end() && row->is_object()) {
                    outcome = applyUpsert(ctx, batch, table, key, *row);
                } else {
                    return true;
                }
                switch (outcome) {
                    case Applied::written:
                        ++applied;
                        changedTables.insert(table);
                        overwritten.insert(identity);
                        break;
                    case Applied::nothing:
                        break;
                    case Applied::gateClosed:
                        incomplete = true;
                        break;
                    case Applied::failed:
                        incomplete = true;
                        stalled.emplace_back(table, key);
                        break;
                }
                return true;
            });
        }
        for (const auto& [table, key] : stalled) noteStall(ctx, table, key);
        if (incomplete) break;  // the next pull fetches this page again

        WorkspaceAccess::acknowledge(*access, ctx.db);
        clearStalls(ctx);
        since = integerField(answer, "seq").value_or(*since);
        ctx.db.setMetaValue(kPullCursorKey, std::to_string(*since));
        auto more = answer.find("more");
        if (!(more != answer.end() && more->is_boolean() && more->get<bool>())) break;
    }

    if (applied >= 1) followUps(ctx, accessChanged, changedTables);
    return applied;
}

}  // namespace tavik
