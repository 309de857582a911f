#include "core/sync/mirror_push.h"

#include "core/net/json_fields.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/mirror_context.h"
#include "core/sync/mirror_sweep.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace tavik {
namespace {

using nlohmann::json;

std::optional<std::vector<std::string>> parseFields(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto parsed = json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : parsed) {
        if (!v.is_string()) return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}

std::string joinValues(const MirrorTables::KeyParts& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += "|";
        out += parts[i].second;
    }
    return out;
}

void sweepCheck(MirrorContext& ctx) {
    const auto swept = ctx.db.metaValue(kSweptKey).value_or("");
    double sweptAt = 0;
    if (auto text = ctx.db.metaValue(kSweptAtKey)) {
        try {
            size_t used = 0;
            sweptAt = std::stod(*text, &used);
            if (used != text->size()) sweptAt = 0;
        } catch (const std::exception&) {
            sweptAt = 0;
        }
    }
    if (!swept.empty() && ctx.clock.now() - sweptAt <= MirrorPush::kSweepInterval) return;
    MirrorSweep::run(ctx);
    ctx.db.setMetaValue(kSweptAtKey, std::to_string(ctx.clock.now()));
}

}  // namespace

bool MirrorPush::fromServer(const std::string& op, const std::string& actor) {
    return op.rfind("remote", 0) == 0 || op.rfind("restore", 0) == 0 || actor == "remote";
}

std::int64_t MirrorPush::cursor(MirrorContext& ctx) {
    auto text = ctx.db.metaValue(kPushCursorKey);
    return text ? parseMirrorSeq(*text).value_or(0) : 0;
}

MirrorPush::Ledger MirrorPush::ledger(MirrorContext& ctx, std::int64_t cursor) {
    Ledger out;
    out.highest = cursor;
    ctx.db.read([&](sqlite3* h) {
        Statement st(h, "SELECT seq, tbl, key, op, actor, at, fields FROM changes WHERE seq > ? ORDER BY seq LIMIT ?");
        if (!st) return;
        st.bind(1, cursor).bind(2, kBatchRows);
        std::map<std::string, size_t> place;
        while (st.step() == SQLITE_ROW) {
            Entry row;
            row.seq = st.int64(0);
            out.highest = std::max(out.highest, row.seq);
            row.tbl = st.text(1);
            row.key = st.text(2);
            row.op = st.text(3);
            row.actor = st.text(4);
            row.at = st.real(5);
            row.fields = parseFields(st.optText(6));
            if (MirrorTables::excluded(row.tbl) || fromServer(row.op, row.actor)) continue;
            auto identity = row.tbl + kIdentitySeparator + row.key;
            auto [it, fresh] = place.emplace(identity, out.entries.size());
            if (fresh) {
                out.entries.push_back(std::move(row));
                continue;
            }
            auto& entry = out.entries[it->second];
            entry.seq = row.seq;
            entry.op = row.op;
            entry.actor = row.actor;
            entry.at = row.at;
            if (!entry.fields || !row.fields) {
                entry.fields.reset();
            } else {
                std::set<std::string> both(entry.fields->begin(), entry.fields->end());
                both.insert(row.fields->begin(), row.fields->end());
                entry.fields = std::vector<std::string>(both.begin(), both.end());
            }
        }
    });
    return out;
}

json MirrorPush::changeObjects(MirrorContext& ctx, const std::vector<Entry>& entries) {
    json rows = json::array();
    ctx.db.read([&](sqlite3* h) {
        for (const auto& e : entries) {
            auto parts = ctx.tables.keyParts(h, e.tbl, e.key);
            if (!parts) continue;
            json change = {
                {"tbl", e.tbl}, {"key", joinValues(*parts)}, {"actor", e.actor + "@" + ctx.deviceTag}, {"at", e.at}};
            if (e.op == "delete") {
                change["op"] = "delete";
            } else {
                auto row = ctx.tables.rowJSON(h, e.tbl, e.key);
                if (!row) continue;
                change["op"] = "upsert";
                change["row"] = std::move(*row);
            }
            if (e.fields) change["fields"] = *e.fields;
            rows.push_back(std::move(change));
        }
    });
    return rows;
}

void MirrorPush::pass(MirrorContext& ctx) {
    for (int batch = 1; batch <= kBatchesPerPass; ++batch) {
        if (ctx.stop.stop_requested()) return;
        const auto from = cursor(ctx);
        auto next = ledger(ctx, from);
        if (next.entries.empty()) {
            if (next.highest > from) ctx.db.setMetaValue(kPushCursorKey, std::to_string(next.highest));
            sweepCheck(ctx);
            return;
        }
        json answer;
        try {
            answer = ctx.post("/os/push", json{{"rows", changeObjects(ctx, next.entries)}}, ctx.stop);
        } catch (const std::exception&) {
            return;  // the next pass sends the same batch again
        }
        if (!boolField(answer, "ok").value_or(false)) return;
        ctx.db.setMetaValue(kPushCursorKey, std::to_string(next.highest));
    }
}

}  // namespace tavik
