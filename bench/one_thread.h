#pragma once
// One lead ("p1") with one Instagram thread ("t1") of `messages` text
// messages, every third one ours, spaced 97 s apart up to `now`, each
// delivered 3 s after it was sent: the long conversation the message
// benchmarks read.
#include "core/store/tavik_db.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace tavik::bench {

inline bool seedOneThread(TavikDB& db, int messages, double now) {
    return db.writeLocal([&](sqlite3* h) {
        if (sqlite3_exec(h,
                         "INSERT INTO people(id, display_name, source, updated_at) VALUES('p1','Ana','dm',1);"
                         "INSERT INTO threads(id, person_id, channel, updated_at) VALUES('t1','p1','instagram',1);",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h,
                               "INSERT INTO messages(id, thread_id, direction, kind, body, sent_at, updated_at, "
                               "delivered_at, send_state) VALUES(?, 't1', ?, 'text', ?, ?, 1, ?, 'sent')",
                               -1, &st, nullptr) != SQLITE_OK)
            return false;
        bool ok = true;
        for (int i = 0; i < messages && ok; ++i) {
            char id[32], body[96];
            std::snprintf(id, sizeof id, "m%d", i);
            std::snprintf(body, sizeof body, "message number %d about the price and the call", i);
            sqlite3_bind_text(st, 1, id, -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, i % 3 ? "in" : "out", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, body, -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(st, 4, now - (messages - i) * 97.0);
            sqlite3_bind_double(st, 5, now - (messages - i) * 97.0 + 3);
            ok = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        return ok;
    });
}

// A writable store of its own in `folder` holding that thread, its size
// printed; null when it cannot be made.
inline std::unique_ptr<TavikDB> openOneThread(const std::filesystem::path& folder, int messages, double now) {
    auto db = std::make_unique<TavikDB>(folder);
    db->setWriteEnabled([] { return true; });
    if (!db->open() || !seedOneThread(*db, messages, now)) return nullptr;
    std::printf("thread of %d messages\n", db->count("messages"));
    return db;
}

}  // namespace tavik::bench
