#pragma once
// RAII wrapper of one prepared statement: prepared through the shared
// preparer (so failures are reported the same way everywhere), finalized on
// every path. Text is always bound as a copy.
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavik {

class Statement {
public:
    Statement(sqlite3* db, const std::string& sql);
    // A statement the connection keeps prepared, for SQL that runs again and
    // again (one per table and shape): inside a body of the database it is
    // prepared once and only reset when this wrapper goes; elsewhere it
    // behaves like the constructor.
    static Statement kept(sqlite3* db, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }

    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, int value) { return bind(index, static_cast<std::int64_t>(value)); }
    Statement& bind(int index, double value);
    Statement& bindNull(int index);
    template <typename T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step();
    // Steps once and tells whether the statement finished (SQLITE_DONE).
    bool run() { return step() == SQLITE_DONE; }
    void reset();

    std::string text(int column) const;  // NULL reads as ""
    std::optional<std::string> optText(int column) const;
    std::int64_t int64(int column) const;
    double real(int column) const;
    bool isNull(int column) const;

private:
    Statement() = default;
    sqlite3_stmt* stmt_ = nullptr;
    bool kept_ = false;
};

}  // namespace tavik
