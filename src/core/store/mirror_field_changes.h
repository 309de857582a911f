#pragma once
// Which columns of a person or conversation row one change-logged write
// changed, so the server learns what an update touched. Runs inside the
// write's transaction on the database queue.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavik {

class MirrorFieldChanges {
public:
    using Value = std::variant<std::monostate, std::int64_t, double, std::string>;
    using Snapshot = std::map<std::string, Value>;

    // The row of `people` or `threads` whose id is the key's last "/" piece;
    // nothing for other tables, a missing row or any failure.
    static std::optional<Snapshot> snapshot(sqlite3* db, const std::string& table, const std::string& key);

    // Whether the table's rows are compared field by field.
    static bool tracks(const std::string& table) { return table == "people" || table == "threads"; }

    // The row read through a prepared "SELECT * FROM <table> WHERE id=?"
    // (the statement is reset afterwards, not finalized).
    static std::optional<Snapshot> read(sqlite3_stmt* select, const std::string& key);

    // The same row as its values in the statement's column order: the cheap
    // form for a write that reads the row before and after through one kept
    // statement.
    using Values = std::vector<Value>;
    static std::optional<Values> readValues(sqlite3_stmt* select, const std::string& key);
    // As `fields`, for two readings through the same statement.
    static std::optional<std::vector<std::string>> fields(sqlite3_stmt* select, const std::optional<Values>& before,
                                                          const std::optional<Values>& after);

    // Names of the after snapshot's columns whose value differs, sorted;
    // nothing when either snapshot is absent.
    static std::optional<std::vector<std::string>> fields(const std::optional<Snapshot>& before,
                                                          const std::optional<Snapshot>& after);

    static bool same(const Value& a, const Value& b);
};

}  // namespace tavik
