#include "core/leads/summary_store.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {

std::optional<ChatSummary> SummaryStore::load(const std::string& person, const std::string& kind) {
    return load(TavikDB::shared(), person, kind);
}

std::optional<ChatSummary> SummaryStore::load(TavikDB& db, const std::string& person, const std::string& kind) {
    if (person.empty()) return std::nullopt;
    std::optional<Row> row;
    db.read([&](sqlite3* h) { row = fetch(h, person, kind); });
    if (!row) return std::nullopt;
    return row->decode();
}

std::optional<SummaryStore::Row> SummaryStore::fetch(sqlite3* h, const std::string& person, const std::string& kind) {
    if (person.empty()) return std::nullopt;
    auto st = Statement::kept(h,
                              "SELECT body, source_count, source_last_at, generated_at\n"
                              "  FROM summaries WHERE person_id = ? AND kind = ?");
    if (!st || st.bind(1, person).bind(2, kind).step() != SQLITE_ROW) return std::nullopt;
    Row row;
    row.body = st.text(0);
    row.sourceCount = sqlite3_column_int(st.get(), 1);
    if (!st.isNull(2)) row.sourceLastAt = st.real(2);
    row.generatedAt = st.real(3);
    return row;
}

ChatSummary SummaryStore::Row::decode() const {
    // A body that cannot be read still says a read was made, and when.
    ChatSummary read = ChatSummary::decode(body).value_or(ChatSummary{});
    read.sourceCount = sourceCount;
    read.sourceLastAt = sourceLastAt;
    read.generatedAt = generatedAt;
    return read;
}

}  // namespace tavik
