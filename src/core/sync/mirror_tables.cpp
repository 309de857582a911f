#include "core/sync/mirror_tables.h"

#include "core/store/sql_identifier.h"
#include "core/store/statement.h"
#include "core/store/table_info.h"
#include "core/store/tavik_db.h"
#include "core/util/ascii.h"
#include "core/util/stable_hash.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace tavik {
namespace {

using nlohmann::json;

constexpr double kSameNumber = 0.000001;

bool isNumber(const json& v) { return v.is_number() || v.is_boolean(); }

double numberOf(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number_float()) return v.get<double>();
    if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
    return static_cast<double>(v.get<std::int64_t>());
}

std::string shortest(double d) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(d);
}

// The textual description used for mixed pairs and for values that are
// neither null, a number nor text; `bind` writes the same text, so a value
// stored through it compares as the same when the server sends it again.
std::string printed(const json& v) {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return shortest(v.get<double>());
    return v.dump();
}

std::string whereKey(const MirrorTables::KeyParts& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += " AND ";
        out += MirrorTables::quoted(parts[i].first) + " = ?";
    }
    return out;
}

}  // namespace

const std::set<std::string>& MirrorTables::excludedTables() {
    static const std::set<std::string> tables = {
        "ig_events",         "automation_runs",     "automation_steps",
        "automation_misses", "automation_outcomes", "pixel_events",
        "link_clicks",       "team_reads",          "meta",
        "changes",
    };
    return tables;
}

bool MirrorTables::safe(const std::string& table) {
    // The server chooses the name, and it is looked up in the schema and
    // written into SQL.
    if (!plainSqlIdentifier(table)) return false;
    if (table.find("_fts") != std::string::npos) return false;
    return asciiLower(table).rfind("sqlite_", 0) != 0;
}

std::string MirrorTables::quoted(const std::string& identifier) { return quotedSqlIdentifier(identifier); }

std::string MirrorTables::deviceTag(const std::string& deviceId) { return stableHash36("osmirror|" + deviceId); }

bool MirrorTables::sameRow(const json& local, const json& server) {
    if (!server.is_object()) return true;
    for (const auto& [column, theirs] : server.items()) {
        auto mine = local.is_object() ? local.find(column) : local.end();
        if (!local.is_object() || mine == local.end()) {
            if (theirs.is_null()) continue;
            if (printed(theirs) != "") return false;
            continue;
        }
        if (mine->is_null() && theirs.is_null()) continue;
        if (mine->is_null() != theirs.is_null()) return false;
        if (isNumber(*mine) && isNumber(theirs)) {
            if (std::fabs(numberOf(*mine) - numberOf(theirs)) > kSameNumber) return false;
            continue;
        }
        if (mine->is_string() && theirs.is_string()) {
            if (mine->get_ref<const std::string&>() != theirs.get_ref<const std::string&>()) return false;
            continue;
        }
        if (printed(*mine) != printed(theirs)) return false;
    }
    return true;
}

DemoSeed::B MirrorTables::bind(const json& value) {
    if (value.is_null()) return std::monostate{};
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return static_cast<std::int64_t>(value.get<bool>() ? 1 : 0);
    if (value.is_number_float()) return value.get<double>();
    if (value.is_number_unsigned()) {
        auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<double>(u);
        return static_cast<std::int64_t>(u);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return printed(value);
}

bool MirrorTables::schemaTable(sqlite3* db, const std::string& table) {
    // SQLite resolves names in any letter case ("META" is meta), so a name
    // that only matches that way would reach the store's bookkeeping past the
    // exclusions; `=` on text compares bytes.
    auto st = Statement::kept(db, "SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = ?");
    if (!st) return false;
    st.bind(1, table);
    return st.step() == SQLITE_ROW;
}

std::vector<std::string> MirrorTables::pkColumns(sqlite3* db, const std::string& table) {
    if (auto hit = pkCache_.mutate([&](Cache& c) -> std::optional<std::vector<std::string>> {
            auto it = c.find(table);
            if (it == c.end()) return std::nullopt;
            return it->second;
        }))
        return *hit;
    // Only the store's own schema: never a temporary table of the connection.
    TableInfo info = safe(table) && schemaTable(db, table) ? TableInfo::read(db, table, "main") : TableInfo{};
    pkCache_.mutate([&](Cache& c) { c[table] = info.key; });
    columnCache_.mutate([&](Cache& c) { c[table] = info.columns; });
    return info.key;
}

std::vector<std::string> MirrorTables::columns(sqlite3* db, const std::string& table) {
    auto find = [&] {
        return columnCache_.mutate([&](Cache& c) -> std::optional<std::vector<std::string>> {
            auto it = c.find(table);
            if (it == c.end()) return std::nullopt;
            return it->second;
        });
    };
    if (auto hit = find()) return *hit;
    pkColumns(db, table);
    return find().value_or(std::vector<std::string>{});
}

std::optional<MirrorTables::KeyParts> MirrorTables::keyParts(sqlite3* db, const std::string& table,
                                                             const std::string& key) {
    auto pk = pkColumns(db, table);
    if (pk.empty()) return std::nullopt;
    std::vector<std::string> values;
    if (pk.size() == 1) {
        auto slash = key.rfind('/');
        values.push_back(slash == std::string::npos ? key : key.substr(slash + 1));
    } else {
        size_t start = 0;
        while (true) {
            auto bar = key.find('|', start);
            values.push_back(key.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    if (values.size() != pk.size()) return std::nullopt;
    KeyParts parts;
    for (size_t i = 0; i < pk.size(); ++i) parts.emplace_back(pk[i], values[i]);
    return parts;
}

std::optional<json> MirrorTables::rowJSON(sqlite3* db, const std::string& table, const std::string& key) {
    auto parts = keyParts(db, table, key);
    if (!parts) return std::nullopt;
    auto st = Statement::kept(db, "SELECT * FROM " + quoted(table) + " WHERE " + whereKey(*parts));
    if (!st) return std::nullopt;
    int index = 1;
    for (const auto& [_, value] : *parts) st.bind(index++, value);
    if (st.step() != SQLITE_ROW) return std::nullopt;
    json row = json::object();
    const int count = sqlite3_column_count(st.get());
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(st.get(), i);
        std::string column = name ? name : "";
        switch (sqlite3_column_type(st.get(), i)) {
            case SQLITE_TEXT:
                row[column] = st.text(i);
                break;
            case SQLITE_INTEGER:
                row[column] = st.int64(i);
                break;
            case SQLITE_FLOAT:
                row[column] = st.real(i);
                break;
            default:
                row[column] = nullptr;
                break;
        }
    }
    return row;
}

bool MirrorTables::upsert(sqlite3* db, const std::string& table, const json& row) {
    if (!row.is_object()) return false;
    auto all = columns(db, table);
    auto pk = pkColumns(db, table);
    std::vector<std::string> kept;
    for (const auto& column : all) {
        if (row.contains(column)) kept.push_back(column);
    }
    if (kept.empty() || pk.empty()) return false;
    // A row without its key would be stored under NULL (or a fresh rowid),
    // where no later change could ever find it again.
    for (const auto& column : pk) {
        auto it = row.find(column);
        if (it == row.end() || it->is_null()) return false;
    }
    std::string names, marks, target, updates;
    std::vector<DemoSeed::B> values;
    for (const auto& column : kept) {
        if (!names.empty()) {
            names += ", ";
            marks += ",";
        }
        names += quoted(column);
        marks += "?";
        values.push_back(bind(row.at(column)));
        if (std::find(pk.begin(), pk.end(), column) == pk.end()) {
            if (!updates.empty()) updates += ", ";
            updates += quoted(column) + "=excluded." + quoted(column);
        }
    }
    for (const auto& column : pk) {
        if (!target.empty()) target += ", ";
        target += quoted(column);
    }
    // Updated in place rather than deleted and inserted again: the row keeps
    // its rowid, columns the server did not send keep their values, and rows
    // that refer to it are not cascaded away.
    std::string sql = "INSERT INTO " + quoted(table) + " (" + names + ") VALUES (" + marks + ") ON CONFLICT(" + target +
                      ") DO " + (updates.empty() ? std::string("NOTHING") : "UPDATE SET " + updates);
    return DemoSeed::exec(db, sql, values);
}

bool MirrorTables::remove(sqlite3* db, const std::string& table, const std::string& key) {
    auto parts = keyParts(db, table, key);
    if (!parts) return false;
    std::vector<DemoSeed::B> values;
    for (const auto& [_, value] : *parts) values.emplace_back(value);
    return DemoSeed::exec(db, "DELETE FROM " + quoted(table) + " WHERE " + whereKey(*parts), values);
}

void MirrorTables::forget() {
    pkCache_.mutate([](Cache& c) { c.clear(); });
    columnCache_.mutate([](Cache& c) { c.clear(); });
}

}  // namespace tavik
