#include "core/store/mirror_field_changes.h"

#include <algorithm>
#include <cstring>

namespace tavik {
namespace {

std::string lastSegment(const std::string& key) {
    std::string last;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('/', start);
        if (end == std::string::npos) end = key.size();
        if (end > start) last = key.substr(start, end - start);
        start = end + 1;
    }
    return last.empty() ? key : last;
}

bool isNumber(const MirrorFieldChanges::Value& v) {
    return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v);
}

double asDouble(const MirrorFieldChanges::Value& v) {
    if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
    return std::get<double>(v);
}

}  // namespace

std::optional<MirrorFieldChanges::Snapshot> MirrorFieldChanges::snapshot(sqlite3* db, const std::string& table,
                                                                         const std::string& key) {
    if (!tracks(table)) return std::nullopt;
    sqlite3_stmt* st = nullptr;
    // The table name is one of the two constants checked above.
    if (sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " WHERE id=?").c_str(), -1, &st, nullptr) != SQLITE_OK) {
        if (st) sqlite3_finalize(st);
        return std::nullopt;
    }
    auto snap = read(st, key);
    sqlite3_finalize(st);
    return snap;
}

namespace {

MirrorFieldChanges::Value columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_TEXT: {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            return std::string(p ? p : "");  // up to the first NUL
        }
        case SQLITE_FLOAT:
            return sqlite3_column_double(st, i);
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(st, i));
        default:
            return {};
    }
}

// Steps the statement for the key's row; false (and reset) when there is none.
bool stepTo(sqlite3_stmt* st, const std::string& key) {
    auto id = lastSegment(key);
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, id.data(), static_cast<int>(id.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(st) == SQLITE_ROW) return true;
    sqlite3_reset(st);
    return false;
}

}  // namespace

std::optional<MirrorFieldChanges::Snapshot> MirrorFieldChanges::read(sqlite3_stmt* st, const std::string& key) {
    if (!stepTo(st, key)) return std::nullopt;
    Snapshot snap;
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const char* name = sqlite3_column_name(st, i);
        snap[name ? name : ""] = columnValue(st, i);
    }
    sqlite3_reset(st);
    return snap;
}

std::optional<MirrorFieldChanges::Values> MirrorFieldChanges::readValues(sqlite3_stmt* st, const std::string& key) {
    if (!stepTo(st, key)) return std::nullopt;
    Values values;
    const int n = sqlite3_column_count(st);
    values.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) values.push_back(columnValue(st, i));
    sqlite3_reset(st);
    return values;
}

std::optional<std::vector<std::string>> MirrorFieldChanges::fields(sqlite3_stmt* st,
                                                                   const std::optional<Values>& before,
                                                                   const std::optional<Values>& after) {
    if (!before || !after) return std::nullopt;
    // Both readings went through this statement, so position i is one column
    // (a table's columns have distinct names) in both.
    std::vector<std::string> names;
    const size_t n = std::min(before->size(), after->size());
    for (size_t i = 0; i < n; ++i) {
        if (same((*before)[i], (*after)[i])) continue;
        const char* name = sqlite3_column_name(st, static_cast<int>(i));
        names.emplace_back(name ? name : "");
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool MirrorFieldChanges::same(const Value& a, const Value& b) {
    if (isNumber(a) && isNumber(b)) {
        if (std::holds_alternative<std::int64_t>(a) && std::holds_alternative<std::int64_t>(b)) {
            return std::get<std::int64_t>(a) == std::get<std::int64_t>(b);
        }
        return asDouble(a) == asDouble(b);
    }
    return a == b;  // same alternative and equal, or both null
}

std::optional<std::vector<std::string>> MirrorFieldChanges::fields(const std::optional<Snapshot>& before,
                                                                   const std::optional<Snapshot>& after) {
    if (!before || !after) return std::nullopt;
    std::vector<std::string> changed;
    for (const auto& [name, value] : *after) {
        auto it = before->find(name);
        const Value prior = it == before->end() ? Value{} : it->second;
        if (!same(prior, value)) changed.push_back(name);
    }
    std::sort(changed.begin(), changed.end());
    return changed;
}

}  // namespace tavik
