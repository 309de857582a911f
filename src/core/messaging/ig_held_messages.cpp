#include "core/messaging/ig_held_messages.h"

#include "core/store/demo_seed.h"
#include "core/sync/mirror_tables.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tavik {
namespace {

using nlohmann::json;

// What the event itself says about a message: the re-recorded row keeps
// these; every other column the old row had a value for keeps the old value.
const std::set<std::string>& igEventColumns() {
    static const std::set<std::string> columns = {"kind", "body", "reply_to_context", "media_link", "media_title"};
    return columns;
}

DemoSeed::B igHeldColumn(sqlite3_stmt* st, int column) {
    switch (sqlite3_column_type(st, column)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(st, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, column);
        case SQLITE_NULL:
            return std::monostate{};
        default:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, column)));
    }
}

}  // namespace

std::string IGHeldMessages::localIdFor(const std::string& mid) {
    return "m_ig_" + (mid.size() > 28 ? mid.substr(mid.size() - 28) : mid);
}

std::string IGHeldMessages::localId(const json& payload) {
    auto message = payload.find("message");
    if (message == payload.end() || !message->is_object()) return {};
    auto mid = message->find("mid");
    if (mid == message->end() || !mid->is_string() || mid->get_ref<const std::string&>().empty()) return {};
    return localIdFor(mid->get<std::string>());
}

std::map<std::string, json> IGHeldMessages::read(TavikDB& db) {
    std::map<std::string, json> out;
    const std::string prefix = kKeyPrefix;
    db.read([&](sqlite3* h) {
        // The prefix ends in "."; "/" is the character after it.
        Statement st(h, "SELECT key, value FROM meta WHERE key >= ? AND key < ? ORDER BY key");
        if (!st) return;
        st.bind(1, prefix).bind(2, prefix.substr(0, prefix.size() - 1) + "/");
        while (st.step() == SQLITE_ROW) {
            json row = json::parse(st.text(1), nullptr, false);
            if (row.is_object()) out.emplace(st.text(0).substr(prefix.size()), std::move(row));
        }
    });
    return out;
}

bool IGHeldMessages::hold(sqlite3* h, const std::string& messageId, const json& row) {
    return DemoSeed::exec(h, "INSERT OR REPLACE INTO meta (key, value) VALUES (?, ?)",
                          {std::string(kKeyPrefix) + messageId, row.dump()});
}

IGHeldMessages::Snapshot IGHeldMessages::snapshot(TavikDB& db, const json& row) {
    Snapshot out;
    auto thread = row.find("thread_id");
    if (thread == row.end() || !thread->is_string()) return out;
    out.threadId = thread->get<std::string>();
    db.read([&](sqlite3* h) {
        Statement st(h, "SELECT unread, window_expires_at FROM threads WHERE id = ?");
        if (!st) return;
        st.bind(1, out.threadId);
        if (st.step() != SQLITE_ROW) return;
        out.found = true;
        out.unread = igHeldColumn(st.get(), 0);
        out.window = igHeldColumn(st.get(), 1);
    });
    return out;
}

bool IGHeldMessages::settle(TavikDB& db, const std::string& messageId, const json& row, const Snapshot& before) {
    return db.apply("messages", messageId, "upsert", TavikDB::defaultActor(), [&](sqlite3* h) {
        MirrorTables tables;
        bool present = false;
        {
            Statement st(h, "SELECT 1 FROM messages WHERE id = ?");
            if (!st) return false;
            st.bind(1, messageId);
            present = st.step() == SQLITE_ROW;
        }
        if (!present) {
            // The reader did not record it again: the old row comes back as it was.
            if (!tables.upsert(h, "messages", row)) return false;
        } else {
            std::string sets;
            std::vector<DemoSeed::B> values;
            for (const auto& column : tables.columns(h, "messages")) {
                if (column == "id" || column == "updated_at") continue;
                auto old = row.find(column);
                if (old == row.end() || old->is_null()) continue;
                if (!sets.empty()) sets += ", ";
                const auto q = MirrorTables::quoted(column);
                sets +=
                    q + (igEventColumns().count(column) ? " = COALESCE(" + q + ", ?)" : " = COALESCE(?, " + q + ")");
                values.push_back(MirrorTables::bind(*old));
            }
            if (!sets.empty()) {
                values.emplace_back(messageId);
                if (!DemoSeed::exec(h, "UPDATE messages SET " + sets + " WHERE id = ?", values)) return false;
            }
        }
        if (before.found && !DemoSeed::exec(h, "UPDATE threads SET unread = ?, window_expires_at = ? WHERE id = ?",
                                            {before.unread, before.window, before.threadId}))
            return false;
        return DemoSeed::exec(h, "DELETE FROM meta WHERE key = ?", {std::string(kKeyPrefix) + messageId});
    });
}

}  // namespace tavik
