#include "core/store/tavik_db.h"

#include "core/platform/change_notice.h"
#include "core/platform/system_log.h"
#include "core/store/data_store.h"
#include "core/store/stage_meanings.h"
#include "core/store/statement.h"
#include "core/store/tavik_schema.h"
#include "core/store/transaction.h"
#include "core/util/ascii.h"
#include "core/util/clock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <thread>

namespace tavik {
namespace {

constexpr int kBusyTimeoutMs = 5000;
constexpr int kWalAttempts = 20;

std::string sqliteMessage(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

std::optional<long long> parseVersion(const std::string& text) {
    long long value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (begin != end && *begin == '+') ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    if (ec != std::errc() || ptr != end || begin == end) return std::nullopt;
    return value;
}

// The store holds the workspace's messages and people: the file is the
// user's alone. SQLite makes its -wal and -shm companions with the mode of
// the main file, so setting it on the main file before the first open covers
// all three. An older file made with the default mode is tightened too.
void keepPrivate(const std::filesystem::path& file) {
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return;  // sqlite3_open_v2 reports what is wrong with the path
    struct stat info {};
    if (::fstat(fd, &info) == 0 && (info.st_mode & 0077) != 0) ::fchmod(fd, info.st_mode & 0700);
    ::close(fd);
    for (const char* companion : {"-wal", "-shm"}) {
        auto path = file;
        path += companion;
        if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 0077) != 0) ::chmod(path.c_str(), info.st_mode & 0700);
    }
}

}  // namespace

// The database whose queue is running the current thread's work; the static
// preparer reports its faults there.
thread_local TavikDB* TavikDB::current_ = nullptr;

namespace {
std::atomic<TavikDB*> gShared{nullptr};
}  // namespace

TavikDB& TavikDB::shared() {
    static TavikDB* db = [] {
        auto* made = new TavikDB(DataStore::nativeDir());
        made->setChangeNotice(ChangeNotice::named(kDatabaseChangedNotice));
        gShared = made;
        return made;
    }();
    return *db;
}

TavikDB::TavikDB(std::filesystem::path folder) : TavikDB(std::move(folder), migrations()) {}

TavikDB::TavikDB(std::filesystem::path folder, std::vector<Migration> list)
    : folder_(std::move(folder)), migrations_(std::move(list)) {}

TavikDB::~TavikDB() {
    *alive_ = false;
    listening_.cancel();
    queue_.sync([this] {
        if (pollToken_) queue_.cancelDelayed(pollToken_);
        for (auto& [_, st] : statements_) sqlite3_finalize(st);
        statements_.clear();
        if (db_) sqlite3_close_v2(db_);
        db_ = nullptr;
    });
    queue_.stop();
}

void TavikDB::setWriteEnabled(std::function<bool()> gate) {
    onQueue([&] { writeEnabled_ = std::move(gate); });
}
bool TavikDB::writesEnabled() {
    return onQueue([&] { return writeEnabled_(); });
}
void TavikDB::setOnFault(Fault f) {
    onQueue([&] { onFault_ = std::move(f); });
}
void TavikDB::setOnWell(Well f) {
    onQueue([&] { onWell_ = std::move(f); });
}
void TavikDB::setOnCommitted(Committed f) {
    onQueue([&] { onCommitted_ = std::move(f); });
}
void TavikDB::setChangeNotice(std::shared_ptr<ChangeNotice> notice) {
    onQueue([&] { notice_ = std::move(notice); });
}

void TavikDB::fault(const std::string& component, const std::string& message, bool degrades) {
    onFault_(component, message, degrades);
}

bool TavikDB::isOpen() {
    return onQueue([&] { return db_ != nullptr; });
}

bool TavikDB::open() {
    return onQueue([&]() -> bool {
        if (db_) return true;
        std::error_code ec;
        if (std::filesystem::create_directories(folder_, ec))
            std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
        keepPrivate(file());
        sqlite3* handle = nullptr;
        int rc = sqlite3_open_v2(file().c_str(), &handle,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            fault("tavikdb", "could not open tavik.sqlite: " + sqliteMessage(handle), true);
            if (handle) sqlite3_close_v2(handle);
            return false;
        }
        db_ = handle;
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);

        std::string mode = asciiLower(journalModeLocked());
        int attempts = 0;
        while (mode != "wal" && attempts < kWalAttempts) {
            sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            mode = asciiLower(journalModeLocked());
            if (mode == "wal") break;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ++attempts;
        }
        if (mode != "wal") {
            fault("tavikdb",
                  "journal_mode is '" + mode + "' after " + std::to_string(attempts) +
                      " attempts, not WAL — writes are safe but the two apps will serialise",
                  true);
        }
        exec("PRAGMA synchronous=NORMAL");
        exec("PRAGMA foreign_keys=ON");

        if (!migrate()) {
            writeEnabled_ = [] { return false; };
            return false;
        }
        Statement st(db_, "SELECT COALESCE(MAX(seq),0) FROM changes");
        lastSeenSeq_ = st.step() == SQLITE_ROW ? st.int64(0) : 0;
        onWell_("tavikdb");
        return true;
    });
}

bool TavikDB::migrate() {
    auto stored = metaLocked("schema").value_or("0");
    auto parsed = parseVersion(stored);
    if (!parsed) {
        // Running every migration again over a populated store would fail on
        // the first ALTER and leave it read-only; refuse to guess instead.
        fault("tavikdb", "database schema version '" + stored + "' is not a number — not migrating", true);
        return false;
    }
    long long current = *parsed;
    const int newest = migrations_.empty() ? 0 : migrations_.back().version;
    if (current > newest) {
        fault("tavikdb",
              "database is schema v" + std::to_string(current) + ", this build knows v" + std::to_string(newest) +
                  " — continuing, additive-only should make this safe",
              false);
    } else {
        for (const auto& m : migrations_) {
            if (m.version <= current) continue;
            Transaction transaction(*this);
            if (!transaction.begun()) return false;
            char* err = nullptr;
            if (sqlite3_exec(db_, m.sql, nullptr, nullptr, &err) != SQLITE_OK) {
                std::string message = err ? err : sqliteMessage(db_);
                sqlite3_free(err);
                fault("tavikdb", "migration v" + std::to_string(m.version) + " failed: " + message, true);
                return false;
            }
            setMetaLocked("schema", std::to_string(m.version));
            if (!transaction.commit()) return false;
        }
    }
    seedStagesLocked();
    return true;
}

void TavikDB::seedStagesLocked() {
    const double now = Clock::system().now();
    for (const auto& stage : TavikSchema::stages()) {
        Statement st(db_,
                     "INSERT OR IGNORE INTO stages(key, label, ord, kind, sla_hours, updated_at)\nVALUES(?,?,?,?,?,?)");
        if (!st) continue;
        st.bind(1, stage.key).bind(2, stage.label).bind(3, stage.ord).bind(4, stage.kind);
        if (stage.sla)
            st.bind(5, *stage.sla);
        else
            st.bindNull(5);
        st.bind(6, now);
        st.step();
        // A default stage that is new here gets the same plain-language meaning
        // that upgraded stores received, so every workspace reads alike.
        if (sqlite3_changes(db_) == 1) {
            // (A store built by an older list of migrations has no meaning column.)
            auto meaning = defaultStageMeaning(stage.key);
            sqlite3_stmt* m =
                meaning ? prepareLocked("UPDATE stages SET meaning=? WHERE key=? AND IFNULL(meaning,'')=''", true)
                        : nullptr;
            if (m) {
                sqlite3_bind_text(m, 1, meaning->data(), static_cast<int>(meaning->size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(m, 2, stage.key.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_step(m);
                sqlite3_finalize(m);
            }
        }
    }
}

bool TavikDB::exec(const std::string& sql, bool quiet) {
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = err ? err : sqliteMessage(db_);
        sqlite3_free(err);
        if (!quiet) fault("tavikdb", "exec failed: " + message + " — " + sql.substr(0, 60), true);
        return false;
    }
    return true;
}

bool TavikDB::execKept(const char* sql, bool quiet) {
    sqlite3_stmt* st = cached(sql, true);
    if (!st) return exec(sql, quiet);
    const int rc = sqlite3_step(st);
    std::string message = rc == SQLITE_DONE ? std::string() : sqliteMessage(db_);
    sqlite3_reset(st);
    if (rc == SQLITE_DONE) return true;
    if (!quiet) fault("tavikdb", "exec failed: " + message + " — " + std::string(sql).substr(0, 60), true);
    return false;
}

sqlite3_stmt* TavikDB::prepareLocked(const std::string& sql, bool quiet) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        if (!quiet) fault("tavikdb", "prepare failed: " + sqliteMessage(db_), true);
        if (st) sqlite3_finalize(st);
        return nullptr;
    }
    return st;
}

sqlite3_stmt* TavikDB::cached(const std::string& sql, bool quiet) {
    if (auto it = statements_.find(sql); it != statements_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) != SQLITE_OK) {
        if (!quiet) fault("tavikdb", "prepare failed: " + sqliteMessage(db_), true);
        if (st) sqlite3_finalize(st);
        return nullptr;
    }
    statements_[sql] = st;
    return st;
}

std::string TavikDB::journalModeLocked() {
    sqlite3_stmt* st = nullptr;
    std::string mode;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
        if (auto t = sqlite3_column_text(st, 0)) mode = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(st);
    return mode;
}

std::optional<std::string> TavikDB::metaLocked(const std::string& key) {
    sqlite3_stmt* st = nullptr;
    std::optional<std::string> out;
    if (sqlite3_prepare_v2(db_, "SELECT value FROM meta WHERE key = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            auto t = sqlite3_column_text(st, 0);
            out = t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
        }
    }
    sqlite3_finalize(st);
    return out;
}

void TavikDB::setMetaLocked(const std::string& key, const std::string& value) {
    auto st =
        prepareLocked("INSERT INTO meta(key,value) VALUES(?,?) ON CONFLICT(key) DO UPDATE SET value=excluded.value");
    if (!st) return;
    sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

void TavikDB::read(const ReadBody& body) {
    onQueue([&] {
        if (db_) body(db_);
    });
}

bool TavikDB::writeLocal(const Body& body) {
    return onQueue([&]() -> bool {
        if (!writeEnabled_() || !db_) return false;
        Transaction transaction(*this);
        if (!transaction.begun()) return false;
        if (!body(db_)) return false;  // rolled back as the scope ends
        return transaction.commit();
    });
}

std::optional<std::string> TavikDB::metaValue(const std::string& key) {
    return onQueue([&]() -> std::optional<std::string> {
        if (!db_) return std::nullopt;
        return metaLocked(key);
    });
}

void TavikDB::setMetaValue(const std::string& key, const std::string& value) {
    onQueue([&] {
        if (db_) setMetaLocked(key, value);
    });
}

int TavikDB::count(const std::string& table) {
    return onQueue([&]() -> int {
        if (!db_) return 0;
        auto st = prepareLocked("SELECT COUNT(*) FROM " + table);
        if (!st) return 0;
        int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : 0;
        sqlite3_finalize(st);
        return n;
    });
}

const std::string& TavikDB::defaultActor() {
    // The desktop program always names itself "native"; the ".os" variant of
    // the product is not built on this platform.
    static const std::string actor = "native";
    return actor;
}

std::string TavikDB::flattenSql(const std::string& sql) {
    std::string out;
    size_t start = 0;
    while (start <= sql.size()) {
        size_t end = sql.find('\n', start);
        if (end == std::string::npos) end = sql.size();
        auto piece = sql.substr(start, end - start);
        auto first = piece.find_first_not_of(" \t");
        if (first != std::string::npos) {
            auto last = piece.find_last_not_of(" \t");
            if (!out.empty()) out.push_back(' ');
            out += piece.substr(first, last - first + 1);
        }
        start = end + 1;
    }
    return out;
}

bool TavikDB::prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** out) {
    *out = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, out, nullptr) == SQLITE_OK) return true;
    if (*out) {
        sqlite3_finalize(*out);
        *out = nullptr;
    }
    reportStatementFault(db, "prepare", sql);
    return false;
}

void TavikDB::reportStatementFault(sqlite3* db, const std::string& where, const std::string& sql) {
    std::string message = where + " failed — " + sqliteMessage(db) + " · " + flattenSql(sql).substr(0, 120);
    if (current_)
        current_->fault("sqlite", message, false);
    else if (TavikDB* shared = gShared.load())
        shared->onQueue([&] { shared->fault("sqlite", message, false); });
    else
        systemLog("tavik.sqlite: " + message);
}

bool TavikDB::prepareKept(sqlite3* db, const std::string& sql, sqlite3_stmt** out, bool* kept) {
    *kept = false;
    if (!current_ || current_->db_ != db) return prepare(db, sql, out);
    // The server chooses the shapes of some of these statements; a bounded
    // cache keeps its variety from growing the connection without end.
    constexpr std::size_t kMaxKept = 512;
    if (current_->statements_.size() >= kMaxKept && !current_->statements_.count(sql)) return prepare(db, sql, out);
    if ((*out = current_->cached(sql, true))) {
        *kept = true;
        return true;
    }
    return prepare(db, sql, out);  // fails again, and is reported as any preparation
}

std::int64_t TavikDB::lastSeenSeqForTesting() {
    return onQueue([&] { return lastSeenSeq_; });
}

}  // namespace tavik
