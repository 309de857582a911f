#pragma once
// The stored reads of the `summaries` table, one row per lead and kind. Rows
// arrive from the service through the change mirror; nothing here writes.
//
// Blocks on the database queue: call it off the main thread and never from
// inside a database step.
#include "core/leads/chat_summary.h"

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
};

}  // namespace tavik
