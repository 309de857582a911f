#include "core/store/workspace_access.h"

#include "core/store/sql_identifier.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/locked.h"

#include <nlohmann/json.hpp>

#include <set>

namespace tavik {
namespace {

struct State {
    nlohmann::json snapshot = nlohmann::json::object();
    std::string filtered;  // the last revision whose filter committed here
};

Locked<State>& state() {
    static Locked<State> s;
    return s;
}

std::optional<std::string> textOf(const nlohmann::json& j, const char* key) {
    if (!j.is_object()) return std::nullopt;
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

std::vector<std::string> listOf(const nlohmann::json& j, const char* key) {
    std::vector<std::string> out;
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return out;
    for (const auto& v : *it) {
        if (v.is_string()) out.push_back(v.get<std::string>());
    }
    return out;
}

bool run(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Fills the temporary id table; every id is bound, never written into SQL.
bool fillIds(sqlite3* db, const std::vector<std::string>& ids, const std::string& prefix = {}) {
    if (!run(db, "CREATE TEMP TABLE IF NOT EXISTS access_ids (id TEXT PRIMARY KEY)")) return false;
    if (!run(db, "DELETE FROM access_ids")) return false;
    Statement insert(db, "INSERT OR IGNORE INTO access_ids VALUES (?)");
    if (!insert) return false;
    for (const auto& id : ids) {
        insert.bind(1, prefix + id);
        if (insert.step() != SQLITE_DONE) return false;
        insert.reset();
    }
    return true;
}

class Filter {
public:
    Filter(sqlite3* db, const nlohmann::json& snapshot) : db_(db), snap_(snapshot) {}

    bool run(const std::string& role) {
        Statement list(db_, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name");
        if (!list) return false;
        while (list.step() == SQLITE_ROW) tables_.insert(list.text(0));
        if (role == "owner") return true;

        static const std::vector<std::tuple<const char*, const char*, const char*>> byId = {
            {"people", "id", "persons"},
            {"threads", "id", "threads"},
            {"messages", "thread_id", "threads"},
            {"calls", "id", "calls"},
            {"meetings", "id", "meetings"},
            {"meeting_attendees", "meeting_id", "meetings"},
            {"payments", "id", "payments"},
            {"team_messages", "id", "chatMessages"},
            {"team_attachments", "message_id", "chatMessages"},
            {"team_reactions", "message_id", "chatMessages"},
        };
        for (const auto& [table, column, key] : byId) {
            if (!keep(table, column, listOf(snap_, key))) return false;
        }
        static const char* byPerson[] = {"notes",       "events",       "identities",        "person_tags",
                                         "summaries",   "tasks",        "link_sends",        "link_clicks",
                                         "link_hits",   "pixel_events", "routing_decisions", "tag_decisions",
                                         "tag_reviews", "corrections",  "draft_corrections"};
        const auto persons = listOf(snap_, "persons");
        for (const char* table : byPerson) {
            if (!keep(table, "person_id", persons)) return false;
        }
        if (!keep("team_messages", "ref_person_id", persons)) return false;

        // Lead rooms survive only when their person is granted.
        if (!fillIds(db_, persons, "lead:")) return false;
        for (const auto& [table, column] :
             std::vector<std::pair<const char*, const char*>>{{"channels", "id"},
                                                              {"channel_members", "channel_id"},
                                                              {"team_messages", "channel"},
                                                              {"team_reads", "channel"}}) {
            if (!tables_.count(table)) continue;
            if (!tavik::run(db_, "DELETE FROM " + quotedSqlIdentifier(table) + " WHERE " + column +
                                     " LIKE 'lead:%' AND " + column + " NOT IN (SELECT id FROM access_ids)")) {
                return false;
            }
        }

        // Direct-message rooms "dm_A__B" survive only when A or B is our seat.
        const auto seat = textOf(snap_, "seat").value_or("");
        for (const auto& [table, c] : std::vector<std::pair<std::string, std::string>>{
                 {"channels", "id"}, {"channel_members", "channel_id"}, {"team_reads", "channel"}}) {
            if (!tables_.count(table)) continue;
            Statement del(db_, "DELETE FROM " + quotedSqlIdentifier(table) + " WHERE substr(" + c +
                                   ",1,3)='dm_' AND substr(" + c + ",4,instr(substr(" + c + ",4),'__')-1)!=?1" +
                                   " AND substr(substr(" + c + ",4),instr(substr(" + c + ",4),'__')+2)!=?1");
            if (!del) return false;
            del.bind(1, seat);
            if (del.step() != SQLITE_DONE) return false;
        }

        bool automations = false;
        if (auto p = snap_.find("permissions"); p != snap_.end() && p->is_object()) {
            auto a = p->find("automations");
            automations = a != p->end() && a->is_boolean() && a->get<bool>();
        }
        if (!automations) {
            for (const auto& name : tables_) {
                if (name != "automations" && name.rfind("automation_", 0) != 0) continue;
                if (!plainSqlIdentifier(name)) return false;
                if (!tavik::run(db_, "DELETE FROM " + quotedSqlIdentifier(name))) return false;
            }
        }

        for (const auto& name : listOf(snap_, "deniedTables")) {
            if (!tables_.count(name) || name == "meta" || name == "changes" || name.find("_fts") != std::string::npos ||
                !plainSqlIdentifier(name)) {
                continue;
            }
            if (!tavik::run(db_, "DELETE FROM " + quotedSqlIdentifier(name))) return false;
        }
        return true;
    }

private:
    bool keep(const std::string& table, const std::string& column, const std::vector<std::string>& ids) {
        if (!tables_.count(table)) return true;
        if (!fillIds(db_, ids)) return false;
        return tavik::run(db_, "DELETE FROM " + quotedSqlIdentifier(table) + " WHERE " + column + " IS NOT NULL AND " +
                                   column + " NOT IN (SELECT id FROM access_ids)");
    }

    sqlite3* db_;
    const nlohmann::json& snap_;
    std::set<std::string> tables_;
};

}  // namespace

bool WorkspaceAccess::apply(const nlohmann::json& snapshot) { return apply(snapshot, TavikDB::shared()); }
void WorkspaceAccess::acknowledge(const nlohmann::json& snapshot) { acknowledge(snapshot, TavikDB::shared()); }

bool WorkspaceAccess::apply(const nlohmann::json& snapshot, TavikDB& db) {
    const auto revision = textOf(snapshot, "revision");
    const auto role = textOf(snapshot, "role");
    // An empty revision cannot be told apart from "never filtered", so it
    // would let a member keep everything: treat it like a missing one.
    if (!revision || revision->empty() || !role) return false;
    const auto stored = db.metaValue("workspace.access.revision").value_or("");
    if (*revision == stored) {
        state().mutate([&](State& s) { s.snapshot = snapshot; });
        return true;
    }
    if (!db.writeLocal([&](sqlite3* h) { return Filter(h, snapshot).run(*role); })) return false;
    // Views showing removed rows must hear about it.
    db.postChanged();
    state().mutate([&](State& s) { s.filtered = *revision; });
    std::string text;
    try {
        text = snapshot.dump();
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    db.setMetaValue("workspace.access.snapshot", text);
    state().mutate([&](State& s) { s.snapshot = snapshot; });
    return true;
}

void WorkspaceAccess::acknowledge(const nlohmann::json& snapshot, TavikDB& db) {
    const auto revision = textOf(snapshot, "revision");
    if (!revision || revision->empty()) return;
    const bool filtered = state().mutate([&](State& s) { return s.filtered == *revision; });
    if (!filtered && db.metaValue("workspace.access.revision").value_or("") != *revision) return;
    db.setMetaValue("workspace.access.revision", *revision);
}

std::string WorkspaceAccess::role(const std::string& fallback, const std::string& identity) {
    return state().mutate([&](const State& s) {
        auto id = textOf(s.snapshot, "identity");
        if (!id || *id != identity) return fallback;
        return textOf(s.snapshot, "role").value_or(fallback);
    });
}

bool WorkspaceAccess::permits(const std::string& permission, const std::string& role, const std::string& identity) {
    if (role == "owner") return true;
    if (role != "manager") return false;
    return state().mutate([&](const State& s) {
        auto id = textOf(s.snapshot, "identity");
        if (!id || *id != identity) return false;
        auto p = s.snapshot.find("permissions");
        if (p == s.snapshot.end() || !p->is_object()) return false;
        auto v = p->find(permission);
        return v != p->end() && v->is_boolean() && v->get<bool>();
    });
}

void WorkspaceAccess::resetForTesting() {
    state().mutate([](State& s) { s = State{}; });
}

}  // namespace tavik
