#pragma once
// What the automation benchmarks share: the store's database with the
// automation exchange configured on it (no push timer, so writes only flag
// that a push is due), and a raw connection on the same file for the floor.
// Statements made through `prepare` are finalized with the file.
#include "core/automations/automation_sync.h"
#include "core/store/tavik_db.h"
#include "support/temp_home.h"

#include <sqlite3.h>

#include <string>
#include <vector>

namespace tavik::bench {

struct AutomationBenchFile {
    test::TempDir dir;
    TavikDB db{dir.path()};
    sqlite3* raw = nullptr;
    std::vector<sqlite3_stmt*> statements;
    sqlite3_stmt* change = nullptr;

    AutomationBenchFile() {
        db.setWriteEnabled([] { return true; });
        db.open();
        AutomationSync::configure({&db, nullptr, nullptr});
        sqlite3_open_v2((dir.path() / "tavik.sqlite").c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX,
                        nullptr);
        sqlite3_busy_timeout(raw, 5000);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON");
        change = prepare("INSERT INTO changes(tbl,key,op,actor,at,fields) VALUES(?,?,?,?,?,NULL)");
    }
    ~AutomationBenchFile() {
        for (auto* st : statements) sqlite3_finalize(st);
        sqlite3_close_v2(raw);
        AutomationSync::configure({});
    }
    AutomationBenchFile(const AutomationBenchFile&) = delete;
    AutomationBenchFile& operator=(const AutomationBenchFile&) = delete;

    void exec(const std::string& sql) { sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr); }
    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw, sql, -1, &st, nullptr);
        statements.push_back(st);
        return st;
    }
    // The change-log row the store writes beside each record.
    void logChange(const char* table, const std::string& key, const char* op, double at) {
        sqlite3_bind_text(change, 1, table, -1, SQLITE_STATIC);
        sqlite3_bind_text(change, 2, key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(change, 3, op, -1, SQLITE_STATIC);
        sqlite3_bind_text(change, 4, "native", -1, SQLITE_STATIC);
        sqlite3_bind_double(change, 5, at);
        sqlite3_step(change);
        sqlite3_reset(change);
    }
};

}  // namespace tavik::bench
