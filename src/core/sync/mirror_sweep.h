#pragma once
// The whole-table sweep: every row of every mirrored table with a key goes to
// "/os/push", table by table, each table followed by the complete list of its
// keys at "/os/reconcile". Rows are read through a read-only connection of the
// sweep's own, so the store's queue stays free for its writers.
#include <sqlite3.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tavik {

struct MirrorContext;

// Errors of the sweep carry this domain: 1 the push was refused, 2 a table
// name that may not reach SQL, 3 the store file did not open, 4 the table's
// statement did not prepare, otherwise SQLite's code of a failing step.
inline constexpr const char* kMirrorSweepDomain = "Tavik.MirrorSweep";

// The reader of one table.
class MirrorSweepRows {
public:
    static constexpr int kBatchRows = 400;
    static constexpr std::int64_t kBatchBytes = 2 * 1024 * 1024;

    // Opens `file` read-only and prepares the table's statement; throws an
    // `Error` of the sweep's domain.
    MirrorSweepRows(const std::filesystem::path& file, std::string table, std::vector<std::string> primaryKey);
    ~MirrorSweepRows();
    MirrorSweepRows(const MirrorSweepRows&) = delete;
    MirrorSweepRows& operator=(const MirrorSweepRows&) = delete;

    // The next batch of sweep rows, stamped with `readAt`; empty when the
    // table is read through. Throws an `Error` of the sweep's domain.
    nlohmann::json next(double readAt);
    // Finalizes the statement and closes the connection; harmless twice.
    void close();

private:
    sqlite3* database_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
    std::string table_;
    std::vector<std::string> primaryKey_;
    std::vector<int> keyColumns_;
    bool finished_ = false;
};

class MirrorSweep {
public:
    struct Result {
        int tables = 0;
        std::int64_t rows = 0;
        std::string note;
    };
    // One sweep; "swept", "sweep already running", "sweep cancelled" or
    // "sweep failed at <table>: <reason>". Never throws.
    static Result run(MirrorContext& ctx);
};

}  // namespace tavik
