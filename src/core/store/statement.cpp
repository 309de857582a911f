#include "core/store/statement.h"

#include "core/store/tavik_db.h"

namespace tavik {

Statement::Statement(sqlite3* db, const std::string& sql) {
    if (!TavikDB::prepare(db, sql, &stmt_)) stmt_ = nullptr;
}

Statement Statement::kept(sqlite3* db, const std::string& sql) {
    Statement st;
    if (!TavikDB::prepareKept(db, sql, &st.stmt_, &st.kept_)) st.stmt_ = nullptr;
    return st;
}

Statement::~Statement() {
    if (!stmt_) return;
    if (kept_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    } else {
        sqlite3_finalize(stmt_);
    }
}

Statement::Statement(Statement&& other) noexcept : stmt_(other.stmt_), kept_(other.kept_) { other.stmt_ = nullptr; }

Statement& Statement::bind(int index, std::string_view text) {
    if (stmt_) sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (stmt_) sqlite3_bind_double(stmt_, index, value);
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

int Statement::step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }

void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
}

std::string Statement::text(int column) const {
    auto t = optText(column);
    return t ? *t : std::string();
}

std::optional<std::string> Statement::optText(int column) const {
    if (!stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL) return std::nullopt;
    auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    int n = sqlite3_column_bytes(stmt_, column);
    return p ? std::string(p, static_cast<size_t>(n)) : std::string();
}

std::int64_t Statement::int64(int column) const { return stmt_ ? sqlite3_column_int64(stmt_, column) : 0; }
double Statement::real(int column) const { return stmt_ ? sqlite3_column_double(stmt_, column) : 0; }
bool Statement::isNull(int column) const { return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

}  // namespace tavik
