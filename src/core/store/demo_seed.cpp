#include "core/store/demo_seed.h"

#include "core/store/tavik_db.h"

namespace tavik {

DemoSeed::B DemoSeed::textOrNull(const std::string& text) {
    if (text.empty()) return std::monostate{};
    return text;
}

bool DemoSeed::bindAll(sqlite3* db, sqlite3_stmt* st, const std::string& sql, const std::vector<B>& values) {
    // A list that is longer or shorter than the placeholders would store
    // NULLs where values were meant: refuse it before anything binds.
    if (static_cast<std::size_t>(sqlite3_bind_parameter_count(st)) != values.size()) {
        TavikDB::reportStatementFault(db, "bind", sql);
        return false;
    }
    int index = 1;
    for (const auto& value : values) {
        const int rc = std::visit(
            [&](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    return sqlite3_bind_null(st, index);
                else if constexpr (std::is_same_v<T, std::string>)
                    return sqlite3_bind_text(st, index, x.c_str(), -1, SQLITE_TRANSIENT);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(st, index, x);
                else
                    return sqlite3_bind_int64(st, index, x);
            },
            value);
        if (rc != SQLITE_OK) {
            TavikDB::reportStatementFault(db, "bind", sql);
            return false;
        }
        ++index;
    }
    return true;
}

bool DemoSeed::exec(sqlite3* db, const std::string& sql, const std::vector<B>& values) {
    // The same shapes run again and again (a page of the pull, a batch of
    // seeds): inside a body of the database the statement stays prepared on
    // the connection and is only reset here.
    sqlite3_stmt* st = nullptr;
    bool kept = false;
    if (!TavikDB::prepareKept(db, sql, &st, &kept)) return false;
    bool ok = bindAll(db, st, sql, values);
    if (ok && sqlite3_step(st) != SQLITE_DONE) {
        TavikDB::reportStatementFault(db, "step", sql);
        ok = false;
    }
    if (kept) {
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    } else {
        sqlite3_finalize(st);
    }
    return ok;
}

}  // namespace tavik
