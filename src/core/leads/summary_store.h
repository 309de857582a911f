#pragma once
// The stored reads of the `summaries` table, one row per lead and kind. Rows
// arrive from the service through the change mirror; nothing here writes.
//
// Blocks on the database queue: call it off the main thread and never from
// inside a database step.
#include "core/leads/chat_summary.h"

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tavik {

class TavikDB;

class SummaryStore {
public:
    SummaryStore() = delete;

    // The read of that kind for the lead ("chat" for a conversation read).
    // None for an empty id, no row or a statement that cannot be prepared; a
    // row whose body cannot be read gives the empty read with the row's
    // provenance, so the card still knows a read was made.
    static std::optional<ChatSummary> load(const std::string& person, const std::string& kind);
    static std::optional<ChatSummary> load(TavikDB& db, const std::string& person, const std::string& kind);

    // The stored row as it stands, its body not decoded yet: fetched inside a
    // body already on the store's queue (one trip for a caller with more to
    // read), decoded afterwards off the queue, so other work is not held up
    // behind the JSON.
    struct Row {
        std::string body;
        std::int64_t sourceCount = 0;
        std::optional<double> sourceLastAt;
        double generatedAt = 0;

        ChatSummary decode() const;
    };
    static std::optional<Row> fetch(sqlite3* h, const std::string& person, const std::string& kind);
};

}  // namespace tavik
