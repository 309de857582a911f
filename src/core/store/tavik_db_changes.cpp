// Change-logged writes and the change observers of TavikDB.
#include "core/platform/change_notice.h"
#include "core/store/mirror_field_changes.h"
#include "core/store/sql_identifier.h"
#include "core/store/table_info.h"
#include "core/store/tavik_db.h"
#include "core/store/transaction.h"
#include "core/util/clock.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace tavik {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(2000);

struct Touched {
    struct Row {
        int op;
        std::string table;
        std::int64_t rowid;
    };
    std::vector<Row> rows;
    // Rows of other keys the body deleted and named (table, key): a deleted
    // row's key can no longer be read back from its rowid.
    std::vector<std::pair<std::string, std::string>> deleted;
};

// The box of the change-logged body running on this thread, and its connection.
thread_local Touched* tOpenTouched = nullptr;
thread_local sqlite3* tOpenTouchedDb = nullptr;

void touchHook(void* user, int op, const char* /*database*/, const char* table, sqlite3_int64 rowid) {
    if (!user || !table) return;
    static_cast<Touched*>(user)->rows.push_back({op, table, rowid});
}

// Only the schema's own tables travel: SQLite's internal tables, the
// full-text index's shadow tables and the log itself never do.
bool loggable(const std::string& table) {
    return table != "changes" && table.rfind("sqlite_", 0) != 0 && table.rfind("msg_fts", 0) != 0;
}

std::string leafOf(const std::string& key) {
    auto slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// The update hook points at a box on the stack only while the body runs,
// however the body ends.
class HookScope {
public:
    HookScope(sqlite3* db, Touched* box) : db_(db) {
        sqlite3_update_hook(db_, touchHook, box);
        tOpenTouched = box;
        tOpenTouchedDb = db;
    }
    ~HookScope() {
        sqlite3_update_hook(db_, nullptr, nullptr);
        tOpenTouched = nullptr;
        tOpenTouchedDb = nullptr;
    }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

private:
    sqlite3* db_;
};

}  // namespace

void TavikDB::noteDeleted(sqlite3* db, const std::string& table, const std::string& key) {
    if (tOpenTouched && tOpenTouchedDb == db) tOpenTouched->deleted.emplace_back(table, key);
}

bool TavikDB::apply(const std::string& table, const std::string& key, const std::string& op, const std::string& actor,
                    const Body& body) {
    bool changed = false;
    Committed committed;
    std::shared_ptr<ChangeNotice> notice;
    const bool ok = onQueue([&]() -> bool {
        if (!writeEnabled_() || !db_) return false;
        committed = onCommitted_;
        notice = notice_;
        return applyLocked(table, key, op, actor, body, changed);
    });
    if (ok && changed) {
        if (notice) notice->post();
        committed(table, actor);
    }
    return ok;
}

sqlite3* TavikDB::Batch::handle() const { return db_.db_; }

bool TavikDB::Batch::writesEnabled() const { return db_.writeEnabled_(); }

bool TavikDB::Batch::apply(const std::string& table, const std::string& key, const std::string& op,
                           const std::string& actor, const Body& body) {
    if (!db_.writeEnabled_() || !db_.db_) return false;
    bool changed = false;
    if (!db_.applyLocked(table, key, op, actor, body, changed)) return false;
    if (changed) committed_.emplace_back(table, actor);
    return true;
}

void TavikDB::batch(const std::function<void(Batch&)>& work) {
    Batch batch(*this);
    Committed committed;
    std::shared_ptr<ChangeNotice> notice;
    // The writes that went through are announced even when a later part of
    // the work threw.
    auto announce = [&] {
        for (const auto& [table, actor] : batch.committed_) {
            if (notice) notice->post();
            committed(table, actor);
        }
    };
    try {
        onQueue([&] {
            committed = onCommitted_;
            notice = notice_;
            work(batch);
        });
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

bool TavikDB::applyLocked(const std::string& table, const std::string& key, const std::string& op,
                          const std::string& actor, const Body& body, bool& changed) {
    changed = false;
    Transaction transaction(*this);
    if (!transaction.begun()) return false;
    const auto before = sqlite3_total_changes64(db_);
    sqlite3_stmt* snap = MirrorFieldChanges::tracks(table) ? cached("SELECT * FROM " + table + " WHERE id=?") : nullptr;
    const auto snapBefore = snap ? MirrorFieldChanges::readValues(snap, key) : std::nullopt;

    Touched touched;
    {
        HookScope hook(db_, &touched);
        if (!body(db_)) return false;  // the scopes undo the hook and the writes
    }
    if (sqlite3_total_changes64(db_) == before) return transaction.commit();

    std::optional<std::string> fields;
    if (auto list = snap ? MirrorFieldChanges::fields(snap, snapBefore, MirrorFieldChanges::readValues(snap, key))
                         : std::nullopt) {
        fields = nlohmann::json(*list).dump();
    }
    const double at = Clock::system().now();
    auto* st = cached("INSERT INTO changes(tbl,key,op,actor,at,fields) VALUES(?,?,?,?,?,?)");
    if (!st) return false;
    struct Reset {
        sqlite3_stmt* st;
        ~Reset() { sqlite3_reset(st); }
    } reset{st};
    auto insert = [&](const std::string& tbl, const std::string& k, const std::string& o,
                      const std::optional<std::string>& f) {
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, tbl.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, k.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, o.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 4, actor.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 5, at);
        if (f)
            sqlite3_bind_text(st, 6, f->c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(st, 6);
        return sqlite3_step(st) == SQLITE_DONE;
    };
    if (!insert(table, key, op, fields)) return false;
    for (const auto& [tbl, k] : touched.deleted) {
        if (tbl == table && k == key) continue;
        if (loggable(tbl) && !insert(tbl, k, "delete", std::nullopt)) return false;
    }

    const std::string leaf = leafOf(key);
    std::set<std::pair<std::string, std::int64_t>> seen;
    for (const auto& row : touched.rows) {
        if (!loggable(row.table) || row.op == SQLITE_DELETE) continue;
        if (!seen.emplace(row.table, row.rowid).second) continue;
        auto k = rowKey(row.table, row.rowid);
        if (!k) continue;
        if (row.table == table && *k == leaf) continue;
        const bool own = row.table == table && *k == key;
        if (!insert(row.table, *k, row.op == SQLITE_INSERT ? "insert" : "update", own ? fields : std::nullopt))
            return false;
    }
    if (!transaction.commit()) return false;
    changed = true;
    if (!sinks_.empty()) drainSoon();
    return true;
}

std::optional<std::string> TavikDB::rowKey(const std::string& table, std::int64_t rowid) {
    if (!plainSqlIdentifier(table)) return std::nullopt;
    auto known = pkCache_.find(table);
    if (known == pkCache_.end()) known = pkCache_.emplace(table, TableInfo::read(db_, table).key).first;
    const auto& columns = known->second;
    if (columns.empty()) return std::nullopt;
    std::string sql = "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i) sql += ", ";
        sql += quotedSqlIdentifier(columns[i]);
    }
    sql += " FROM " + quotedSqlIdentifier(table) + " WHERE rowid = ?";
    sqlite3_stmt* st = cached(sql, true);
    if (!st) return std::nullopt;
    sqlite3_bind_int64(st, 1, rowid);
    std::optional<std::string> out;
    if (sqlite3_step(st) == SQLITE_ROW) {
        std::string key;
        for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
            if (i) key += "|";
            if (auto t = sqlite3_column_text(st, i)) key += reinterpret_cast<const char*>(t);
        }
        out = std::move(key);
    }
    sqlite3_reset(st);
    return out;
}

void TavikDB::postChanged() {
    auto notice = onQueue([&] { return notice_; });
    if (notice) notice->post();
    if (onQueue([&] { return sinks_.empty(); })) return;
    // Observers of this process hear it even without a cross-process notice.
    drainSoon();
}

void TavikDB::drainSoon() {
    std::weak_ptr<bool> alive = alive_;
    queue_.async([this, alive] {
        if (auto a = alive.lock(); a && *a) onQueue([&] { drain(); });
    });
}

Subscription TavikDB::observe(Handler handler) {
    return onQueue([&] {
        const bool first = sinks_.empty();
        auto subscription = sinks_.add(std::move(handler));
        if (first) startTriggers();
        return subscription;
    });
}

void TavikDB::startTriggers() {
    std::weak_ptr<bool> alive = alive_;
    auto scheduleDrain = [this, alive] {
        if (auto a = alive.lock(); a && *a) drainSoon();
    };
    if (notice_) listening_ = notice_->listen(scheduleDrain);
    if (pollToken_) queue_.cancelDelayed(pollToken_);
    // The poll re-arms itself on the queue every two seconds.
    auto tick = std::make_shared<std::function<void()>>();
    *tick = [this, alive, weakTick = std::weak_ptr<std::function<void()>>(tick)] {
        if (auto a = alive.lock(); !a || !*a) return;
        onQueue([&] { drain(); });
        if (auto t = weakTick.lock()) pollToken_ = queue_.asyncAfter(kPollInterval, [t] { (*t)(); });
    };
    pollTick_ = tick;
    pollToken_ = queue_.asyncAfter(kPollInterval, [tick] { (*tick)(); });
}

void TavikDB::drain() {
    if (!db_ || sinks_.empty()) return;
    auto* st = cached("SELECT seq,tbl,key,op,actor,at FROM changes WHERE seq > ? ORDER BY seq");
    if (!st) return;
    sqlite3_bind_int64(st, 1, lastSeenSeq_);
    std::vector<Change> batch;
    auto text = [&](int i) {
        auto t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        batch.push_back(
            {sqlite3_column_int64(st, 0), text(1), text(2), text(3), text(4), sqlite3_column_double(st, 5)});
    }
    sqlite3_reset(st);
    if (batch.empty()) return;
    lastSeenSeq_ = batch.back().seq;
    sinks_.notify(batch);
}

}  // namespace tavik
