#pragma once
// One table's shape as SQLite reports it (PRAGMA table_info): its columns in
// declared order and its key columns in key order.
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavik {

struct TableInfo {
    std::vector<std::string> columns;
    std::vector<std::string> key;

    // Both lists are empty for an unknown table. `schema` names the database
    // to look in ("main"); without one SQLite looks where an unqualified name
    // would, temporary tables first. The caller checks `table` before it
    // reaches SQL.
    static TableInfo read(sqlite3* db, std::string_view table, std::string_view schema = {});
};

}  // namespace tavik
