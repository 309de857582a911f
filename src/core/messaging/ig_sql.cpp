#include "core/messaging/ig_sql.h"

#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"

namespace tavik {

std::optional<std::string> IGSql::text(TavikDB& db, const std::string& sql, const Values& values) {
    std::optional<std::string> out;
    db.read([&](sqlite3* h) {
        Statement st(h, sql);
        if (!st) return;
        if (!DemoSeed::bindAll(h, st.get(), sql, values)) return;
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
        if (!DemoSeed::bindAll(h, st.get(), sql, values)) return;
        if (st.step() == SQLITE_ROW) out = st.int64(0);
    });
    return out;
}

bool IGSql::write(TavikDB& db, const std::string& table, const std::string& key, const std::string& op,
                  const std::string& sql, const Values& values) {
    return db.apply(table, key, op, TavikDB::defaultActor(),
                    [&](sqlite3* h) { return DemoSeed::exec(h, sql, values); });
}

}  // namespace tavik
