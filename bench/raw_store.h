#pragma once
// The raw side of the store benchmarks: the SQLite C API on a fresh store
// migrated the way the program migrates it, with the program's pragmas.
// Statements made through `prepare` are finalized with the store.
#include "core/store/tavik_db.h"
#include "support/temp_home.h"

#include <sqlite3.h>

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

}  // namespace tavik::bench
