#pragma once
// Full-text search over the direct messages in the workspace database: the
// inbox lists a conversation whose messages hold the typed words even when
// its name, handle and preview do not.
#include <set>
#include <string>

namespace tavik {

class TavikDB;

class MessageSearch {
public:
    MessageSearch() = delete;

    // Every typed word as a quoted phrase, the last one also as a prefix
    // ("price" "list"*); empty when nothing is left to search. A typed double
    // quote only separates words: it never reaches the query.
    static std::string ftsQuery(const std::string& typed);
    // The people (at most max(limit, 1) of them) whose non-private
    // conversations hold every word. No statement runs for an empty query;
    // a failure gives what was found so far.
    static std::set<std::string> people(TavikDB& db, const std::string& matching, int limit);
};

}  // namespace tavik
