#pragma once
// The workspace database, tavik.sqlite: one connection, one serial queue on
// which every statement runs, numbered migrations, the `meta` table,
// local-only and change-logged write transactions, and change observers.
#include "core/store/migrations.h"
#include "core/util/serial_queue.h"
#include "core/util/subscription.h"

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class ChangeNotice;
class Transaction;

class TavikDB {
public:
    // One delivered row of the change log.
    struct Change {
        std::int64_t seq = 0;
        std::string table;
        std::string key;
        std::string op;
        std::string actor;
        double at = 0;
    };

    using Body = std::function<bool(sqlite3*)>;
    using ReadBody = std::function<void(sqlite3*)>;
    using Fault = std::function<void(const std::string& component, const std::string& message, bool degrades)>;
    using Well = std::function<void(const std::string& component)>;
    using Committed = std::function<void(const std::string& table, const std::string& actor)>;
    using Handler = std::function<void(const std::vector<Change>&)>;

    // The process-wide instance on the workspace's private data folder.
    static TavikDB& shared();

    explicit TavikDB(std::filesystem::path folder);
    // Runs `list` instead of the program's migrations (tests build old stores with it).
    TavikDB(std::filesystem::path folder, std::vector<Migration> list);
    ~TavikDB();
    TavikDB(const TavikDB&) = delete;
    TavikDB& operator=(const TavikDB&) = delete;

    // Callbacks, installed before open().
    void setWriteEnabled(std::function<bool()> gate);
    void setOnFault(Fault f);
    void setOnWell(Well f);
    void setOnCommitted(Committed f);
    // What the installed write gate says now.
    bool writesEnabled();
    // Where a change-logged commit and local writers announce themselves to
    // observers here and in other processes.
    void setChangeNotice(std::shared_ptr<ChangeNotice> notice);

    bool open();
    bool isOpen();
    std::filesystem::path file() const { return folder_ / "tavik.sqlite"; }

    void read(const ReadBody& body);
    // A body that returns false, throws, or whose COMMIT fails leaves nothing
    // behind; an exception reaches the caller after the rollback.
    bool writeLocal(const Body& body);
    bool apply(const std::string& table, const std::string& key, const std::string& op, const std::string& actor,
               const Body& body);

    // Inside an `apply` body on connection `db`: the body deleted the row
    // `key` of `table` besides the write's own row, and the log gets a
    // "delete" row for it, so mirrors remove it too (a deleted row's key
    // cannot be read back afterwards). Does nothing anywhere else.
    static void noteDeleted(sqlite3* db, const std::string& table, const std::string& key);

    // Many change-logged writes in one piece of the queue's work (a page of
    // the mirror's pull or restore): `Batch::apply` is `apply` from inside
    // the queue, each call still its own transaction with its change rows.
    // The notice and commit callback of every write that changed rows follow
    // once `work` has returned (or thrown), in order, on the caller's thread.
    class Batch {
    public:
        // The connection; null when the store is not open.
        sqlite3* handle() const;
        // What the write gate says now.
        bool writesEnabled() const;
        bool apply(const std::string& table, const std::string& key, const std::string& op, const std::string& actor,
                   const Body& body);

    private:
        friend class TavikDB;
        explicit Batch(TavikDB& db) : db_(db) {}
        TavikDB& db_;
        std::vector<std::pair<std::string, std::string>> committed_;  // (table, actor)
    };
    void batch(const std::function<void(Batch&)>& work);

    // The handler hears every batch of new change-log rows, on the database's
    // queue, while the returned subscription lasts.
    [[nodiscard]] Subscription observe(Handler handler);
    // Tells this process's observers and other processes that the file changed
    // (for writers that go through writeLocal and want views to notice).
    void postChanged();

    std::optional<std::string> metaValue(const std::string& key);
    void setMetaValue(const std::string& key, const std::string& value);
    int count(const std::string& table);

    // The actor of changes the user makes in this program.
    static const std::string& defaultActor();

    // The statement preparer every body uses; reports a failure as a fault of
    // the database whose queue runs it ("sqlite" component).
    static bool prepare(sqlite3* db, const std::string& sql, sqlite3_stmt** out);
    // The same, but inside a body of this connection's database the statement
    // is prepared once and kept for the connection's life; `kept` tells
    // whether it was, and then the caller resets it instead of finalizing it.
    static bool prepareKept(sqlite3* db, const std::string& sql, sqlite3_stmt** out, bool* kept);
    // Reports a statement that failed at `where` ("prepare", "step", "bind")
    // as a fault of the database whose queue runs it: where, " failed — ",
    // SQLite's message, " · " and the start of the SQL on one line.
    static void reportStatementFault(sqlite3* db, const std::string& where, const std::string& sql);
    // The SQL as one line: pieces split at line feeds, trimmed, empty ones dropped.
    static std::string flattenSql(const std::string& sql);

    std::int64_t lastSeenSeqForTesting();

private:
    friend class Transaction;
    // The change-logged write on the queue; `changed` tells whether rows changed.
    bool applyLocked(const std::string& table, const std::string& key, const std::string& op, const std::string& actor,
                     const Body& body, bool& changed);
    // All private work below runs on queue_.
    void fault(const std::string& component, const std::string& message, bool degrades);
    bool exec(const std::string& sql, bool quiet = false);
    // The same for a one-statement command run again and again (BEGIN,
    // COMMIT, ROLLBACK): prepared once and kept, reported as `exec` reports.
    bool execKept(const char* sql, bool quiet = false);
    sqlite3_stmt* prepareLocked(const std::string& sql, bool quiet = false);
    std::string journalModeLocked();
    std::optional<std::string> metaLocked(const std::string& key);
    void setMetaLocked(const std::string& key, const std::string& value);
    bool migrate();
    void seedStagesLocked();
    // A statement prepared once per connection and kept; reset before reuse.
    sqlite3_stmt* cached(const std::string& sql, bool quiet = false);
    std::optional<std::string> rowKey(const std::string& table, std::int64_t rowid);
    void drain();
    void startTriggers();
    // Runs `f` on the queue with this database as the one faults go to.
    template <typename F>
    auto onQueue(F&& f) -> decltype(f()) {
        return queue_.sync([this, &f] {
            struct Restore {
                TavikDB* previous;
                ~Restore() { current_ = previous; }
            } restore{current_};
            current_ = this;
            return f();
        });
    }
    void drainSoon();

    static thread_local TavikDB* current_;

    std::filesystem::path folder_;
    std::vector<Migration> migrations_;
    SerialQueue queue_{"tavik.db"};
    sqlite3* db_ = nullptr;
    std::function<bool()> writeEnabled_ = [] { return false; };
    Fault onFault_ = [](const std::string&, const std::string&, bool) {};
    Well onWell_ = [](const std::string&) {};
    Committed onCommitted_ = [](const std::string&, const std::string&) {};
    std::int64_t lastSeenSeq_ = 0;
    Subscribers<const std::vector<Change>&> sinks_;
    std::map<std::string, std::vector<std::string>> pkCache_;
    std::map<std::string, sqlite3_stmt*> statements_;
    std::shared_ptr<ChangeNotice> notice_;
    std::uint64_t pollToken_ = 0;
    std::shared_ptr<std::function<void()>> pollTick_;
    Subscription listening_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavik
