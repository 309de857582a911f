#include "core/store/table_info.h"

#include "core/store/sql_identifier.h"
#include "core/store/statement.h"

#include <algorithm>
#include <utility>

namespace tavik {

TableInfo TableInfo::read(sqlite3* db, std::string_view table, std::string_view schema) {
    TableInfo info;
    std::string sql = "PRAGMA ";
    if (!schema.empty()) sql += std::string(schema) + ".";
    Statement st(db, sql + "table_info(" + quotedSqlIdentifier(table) + ")");
    std::vector<std::pair<std::int64_t, std::string>> keyed;
    while (st.step() == SQLITE_ROW) {
        std::string column = st.text(1);
        // The fifth column is the position in the key, 0 for other columns.
        if (const auto position = st.int64(5); position >= 1) keyed.emplace_back(position, column);
        info.columns.push_back(std::move(column));
    }
    std::sort(keyed.begin(), keyed.end());
    for (auto& [_, column] : keyed) info.key.push_back(std::move(column));
    return info;
}

}  // namespace tavik
