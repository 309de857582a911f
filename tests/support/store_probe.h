#pragma once
// Reading and seeding a workspace database from a test: raw SQL in, first
// values, row counts and whole-table dumps out.
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>

namespace tavik::test {

class StoreProbe {
public:
    explicit StoreProbe(TavikDB& db) : db_(db) {}

    // Runs the statements outside the change log; a failure fails the test.
    void exec(const std::string& sql) {
        ASSERT_TRUE(db_.writeLocal([&](sqlite3* h) {
            char* error = nullptr;
            const bool ok = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error) == SQLITE_OK;
            if (!ok) ADD_FAILURE() << (error ? error : "") << " in " << sql;
            sqlite3_free(error);
            return ok;
        }));
    }
    // The first column of the first row; none for no row or NULL.
    std::optional<std::string> text(const std::string& sql) {
        std::optional<std::string> out;
        db_.read([&](sqlite3* h) {
            Statement st(h, sql);
            if (st.step() == SQLITE_ROW) out = st.optText(0);
        });
        return out;
    }
    int rows(const std::string& sql) {
        int n = 0;
        db_.read([&](sqlite3* h) {
            Statement st(h, sql);
            while (st.step() == SQLITE_ROW) ++n;
        });
        return n;
    }
    int changeRows(const std::string& table) { return rows("SELECT 1 FROM changes WHERE tbl = '" + table + "'"); }
    // Every row of the tables, column by column, to see that nothing changed.
    std::string dump(std::initializer_list<const char*> tables) {
        std::string out;
        db_.read([&](sqlite3* h) {
            for (const char* table : tables) {
                Statement st(h, std::string("SELECT * FROM ") + table + " ORDER BY 1");
                while (st.step() == SQLITE_ROW) {
                    out += table;
                    for (int c = 0; c < sqlite3_column_count(st.get()); ++c) out += "|" + st.optText(c).value_or("-");
                    out += "\n";
                }
            }
        });
        return out;
    }

private:
    TavikDB& db_;
};

}  // namespace tavik::test
