#pragma once
// The one helper most writes of the program go through: one statement with a
// handful of values, run inside a body the database handed out (so on its
// queue, with the handle it passed), expected to finish without a row. Its
// false answer is what write bodies return, so a failing statement rolls the
// whole write back.
//
// Every fault (the preparation, a value list that does not fit the
// statement's placeholders, a bind, the step) is reported through the
// database's fault callback under "sqlite" and answers false; nothing is
// written then.
#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tavik {

class DemoSeed {
public:
    DemoSeed() = delete;

    // A value bound to one placeholder: NULL, UTF-8 text (copied by the
    // database, up to an embedded NUL), a double or a 64-bit integer.
    using B = std::variant<std::monostate, std::string, double, std::int64_t>;

    // Text, or NULL when empty: empty optional columns stay NULL.
    static B textOrNull(const std::string& text);

    static bool exec(sqlite3* db, const std::string& sql, const std::vector<B>& values);
    // Binds `values` to parameters 1, 2, ... of a prepared statement; false
    // (after reporting the fault "bind") when the count differs from the
    // statement's placeholders or a bind fails.
    static bool bindAll(sqlite3* db, sqlite3_stmt* st, const std::string& sql, const std::vector<B>& values);
};

}  // namespace tavik
