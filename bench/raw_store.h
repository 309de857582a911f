#pragma once
// The raw side of the store benchmarks: the SQLite C API on a fresh store
// migrated the way the program migrates it, with the program's pragmas.
// Statements made through `prepare` are finalized with the store.
#include "core/store/tavik_db.h"
#include "support/temp_home.h"

#include <sqlite3.h>

#include <cstddef>
#include <string>
#include <vector>

namespace tavik::bench {

struct RawStore {
    test::TempDir dir;
    sqlite3* h = nullptr;
    std::vector<sqlite3_stmt*> statements;

    RawStore() {
        {
            TavikDB db(dir.path());
            db.setWriteEnabled([] { return true; });
            db.open();
        }
        sqlite3_open_v2((dir.path() / "tavik.sqlite").c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
        sqlite3_exec(h, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON", nullptr, nullptr,
                     nullptr);
    }
    ~RawStore() {
        for (auto* st : statements) sqlite3_finalize(st);
        sqlite3_close_v2(h);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
        statements.push_back(st);
        return st;
    }
};

// The floor of a row reader: steps the statement to its end and reads every
// column once, as its stored type asks; answers the rows. What was read goes
// to a volatile sink, so none of the reading can be left out.
inline volatile std::size_t stepSink = 0;
inline std::size_t stepEveryColumn(sqlite3_stmt* st) {
    std::size_t sum = 0;
    std::size_t rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(st, c)) {
                case SQLITE_TEXT: {
                    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                     static_cast<std::size_t>(sqlite3_column_bytes(st, c)));
                    sum += text.size();
                    break;
                }
                case SQLITE_FLOAT:
                    sum += static_cast<std::size_t>(sqlite3_column_double(st, c)) & 1;
                    break;
                case SQLITE_INTEGER:
                    sum += static_cast<std::size_t>(sqlite3_column_int64(st, c));
                    break;
                default:
                    break;
            }
        }
    }
    sqlite3_reset(st);
    stepSink = sum;
    return rows;
}

}  // namespace tavik::bench
