#include "core/messaging/message_search.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/utf8.h"

#include <algorithm>
#include <vector>

namespace tavik {
namespace {

constexpr const char* kPeopleMatchingSql =
    "SELECT DISTINCT t.person_id\n"
    "FROM msg_fts f\n"
    "JOIN messages m ON m.rowid = f.rowid\n"
    "JOIN threads  t ON t.id = m.thread_id\n"
    "WHERE msg_fts MATCH ? AND IFNULL(t.private, 0) = 0\n"
    "LIMIT ?";

}  // namespace

std::string MessageSearch::ftsQuery(const std::string& typed) {
    std::vector<std::string> words;
    std::string word;
    for (char32_t c : utf8::decode(typed)) {
        if (c == U'"' || utf8::isWhiteSpace(c, true)) {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
            continue;
        }
        utf8::append(word, c);
    }
    if (!word.empty()) words.push_back(std::move(word));
    std::string query;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i) query += ' ';
        query += '"' + words[i] + '"';
    }
    if (!query.empty()) query += '*';
    return query;
}

std::set<std::string> MessageSearch::people(TavikDB& db, const std::string& matching, int limit) {
    std::set<std::string> found;
    const std::string query = ftsQuery(matching);
    if (query.empty()) return found;
    db.read([&](sqlite3* h) {
        // Kept prepared: the inbox searches on every build pass while the user types.
        auto st = Statement::kept(h, kPeopleMatchingSql);
        if (!st) return;
        st.bind(1, query).bind(2, std::max(limit, 1));
        while (st.step() == SQLITE_ROW) found.insert(st.text(0));
    });
    return found;
}

}  // namespace tavik
