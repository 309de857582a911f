#include "core/messaging/ig_sql.h"

#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {

void IGSql::bindAll(sqlite3_stmt* st, const Values& values) {
    int index = 1;
    for (const auto& v : values) {
        if (auto* s = std::get_if<std::string>(&v))
            sqlite3_bind_text(st, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
        else if (auto* d = std::get_if<double>(&v))
            sqlite3_bind_double(st, index, *d);
        else if (auto* i = std::get_if<std::int64_t>(&v))
            sqlite3_bind_int64(st, index, *i);
        else
            sqlite3_bind_null(st, index);
        ++index;
    }
}

std::optional<std::string> IGSql::text(TavikDB& db, const std::string& sql, const Values& values) {
    std::optional<std::string> out;
    db.read([&](sqlite3* h) {
        Statement st(h, sql);
        if (!st) return;
        bindAll(st.get(), values);
        if (st.step() == SQLITE_ROW) out = st.text(0);
    });
    return out;
}

bool IGSql::exists(TavikDB& db, const std::string& sql, const Values& values) {
    return text(db, sql, values).has_value();
}

std::int64_t IGSql::integer(TavikDB& db, const std::string& sql, const Values& values) {
    std::int64_t out = 0;
    db.read([&](sqlite3* h) {
        Statement st(h, sql);
        if (!st) return;
        bindAll(st.get(), values);
        if (st.step() == SQLITE_ROW) out = st.int64(0);
    });
    return out;
}

bool IGSql::write(TavikDB& db, const std::string& table, const std::string& key, const std::string& op,
                  const std::string& sql, const Values& values) {
    return db.apply(table, key, op, TavikDB::defaultActor(),
                    [&](sqlite3* h) { return MirrorTables::exec(h, sql, values); });
}

}  // namespace tavik
