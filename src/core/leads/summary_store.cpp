#include "core/leads/summary_store.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {

std::optional<ChatSummary> SummaryStore::load(const std::string& person, const std::string& kind) {
    return load(TavikDB::shared(), person, kind);
}

std::optional<ChatSummary> SummaryStore::load(TavikDB& db, const std::string& person, const std::string& kind) {
    if (person.empty()) return std::nullopt;
    std::string body;
    std::optional<ChatSummary> out;
    db.read([&](sqlite3* h) {
        auto st = Statement::kept(h,
                                  "SELECT body, source_count, source_last_at, generated_at\n"
                                  "  FROM summaries WHERE person_id = ? AND kind = ?");
        if (!st || st.bind(1, person).bind(2, kind).step() != SQLITE_ROW) return;
        // Only the row's fields are copied on the queue; the JSON is decoded
        // on the caller's thread so other work is not held up behind it.
        body = st.text(0);
        ChatSummary provenance;
        provenance.sourceCount = sqlite3_column_int(st.get(), 1);
        if (!st.isNull(2)) provenance.sourceLastAt = st.real(2);
        provenance.generatedAt = st.real(3);
        out = std::move(provenance);
    });
    if (!out) return std::nullopt;
    // A body that cannot be read still says a read was made, and when.
    ChatSummary read = ChatSummary::decode(body).value_or(ChatSummary{});
    read.sourceCount = out->sourceCount;
    read.sourceLastAt = out->sourceLastAt;
    read.generatedAt = out->generatedAt;
    return read;
}

}  // namespace tavik
