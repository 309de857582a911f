#include "core/sync/mirror_sweep.h"

#include "core/net/json_fields.h"
#include "core/store/sql_identifier.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/sync/mirror_context.h"
#include "core/util/clock.h"
#include "core/util/error.h"

#include <nlohmann/json.hpp>

namespace tavik {
namespace {

using nlohmann::json;

constexpr int kBusyTimeoutMs = 5000;

Error cancelled() { return Error(kMirrorSweepDomain, 0, "cancelled"); }

}  // namespace

MirrorSweepRows::MirrorSweepRows(const std::filesystem::path& file, std::string table,
                                 std::vector<std::string> primaryKey)
    : table_(std::move(table)), primaryKey_(std::move(primaryKey)) {
    if (!plainSqlIdentifier(table_)) throw Error(kMirrorSweepDomain, 2, "the table name " + table_ + " cannot be read");
    if (sqlite3_open_v2(file.c_str(), &database_, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        std::string why = database_ ? sqlite3_errmsg(database_) : "out of memory";
        close();
        throw Error(kMirrorSweepDomain, 3, "the store could not be opened: " + why);
    }
    sqlite3_busy_timeout(database_, kBusyTimeoutMs);
    // A small page cache, no memory map and no writes: large tables must not
    // weigh on the program while they are read.
    sqlite3_exec(database_, "PRAGMA cache_size=-2048; PRAGMA mmap_size=0; PRAGMA query_only=ON", nullptr, nullptr,
                 nullptr);
    const std::string sql = "SELECT * FROM " + MirrorTables::quoted(table_);
    if (sqlite3_prepare_v2(database_, sql.c_str(), -1, &statement_, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(database_);
        close();
        throw Error(kMirrorSweepDomain, 4, "the table could not be read: " + why);
    }
    const int count = sqlite3_column_count(statement_);
    for (const auto& key : primaryKey_) {
        int found = -1;
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement_, i);
            if (name && key == name) found = i;
        }
        keyColumns_.push_back(found);
    }
}

MirrorSweepRows::~MirrorSweepRows() { close(); }

void MirrorSweepRows::close() {
    if (statement_) sqlite3_finalize(statement_);
    statement_ = nullptr;
    if (database_) sqlite3_close_v2(database_);
    database_ = nullptr;
}

json MirrorSweepRows::next(double readAt) {
    json batch = json::array();
    if (finished_ || !statement_) return batch;
    std::int64_t bytes = 0;
    while (batch.size() < static_cast<size_t>(kBatchRows)) {
        // Tested before each further row, so one very large row still makes
        // a batch of its own.
        if (bytes >= kBatchBytes && !batch.empty()) break;
        const int rc = sqlite3_step(statement_);
        if (rc == SQLITE_DONE) {
            finished_ = true;
            break;
        }
        if (rc != SQLITE_ROW) throw Error(kMirrorSweepDomain, rc, sqlite3_errmsg(database_));
        const int count = sqlite3_column_count(statement_);
        json row = json::object();
        std::vector<json> values(count);
        for (int i = 0; i < count; ++i) {
            const char* name = sqlite3_column_name(statement_, i);
            switch (sqlite3_column_type(statement_, i)) {
                case SQLITE_TEXT: {
                    auto text = sqlite3_column_text(statement_, i);
                    values[i] = std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement_, i));
                    break;
                }
                case SQLITE_INTEGER:
                    values[i] = static_cast<std::int64_t>(sqlite3_column_int64(statement_, i));
                    break;
                case SQLITE_FLOAT:
                    values[i] = sqlite3_column_double(statement_, i);
                    break;
                default:
                    values[i] = nullptr;
                    break;
            }
            // Read after the value, whose type it may convert.
            bytes += sqlite3_column_bytes(statement_, i);
            row[name ? name : ""] = values[i];
        }
        std::string key;
        for (size_t k = 0; k < keyColumns_.size(); ++k) {
            if (k) key += "|";
            const int column = keyColumns_[k];
            if (column < 0) continue;
            const auto& v = values[column];
            if (v.is_string())
                key += v.get<std::string>();
            else if (v.is_number_integer())
                key += std::to_string(v.get<std::int64_t>());
        }
        if (key.empty()) continue;
        batch.push_back({{"tbl", table_},
                         {"key", key},
                         {"op", "upsert"},
                         {"row", std::move(row)},
                         {"actor", "sweep"},
                         {"at", readAt}});
    }
    return batch;
}

MirrorSweep::Result MirrorSweep::run(MirrorContext& ctx) {
    Result result;
    const bool started = ctx.sweeping.mutate([](bool& running) {
        if (running) return false;
        running = true;
        return true;
    });
    if (!started) return {0, 0, "sweep already running"};
    struct Clear {
        MirrorContext& ctx;
        ~Clear() { ctx.sweeping.set(false); }
    } clear{ctx};

    const auto remembered = ctx.token();
    auto tokenMoved = [&] { return ctx.token() != remembered; };

    std::vector<std::string> tables;
    ctx.db.read([&](sqlite3* h) {
        Statement st(h,
                     "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name");
        while (st.step() == SQLITE_ROW) tables.push_back(st.text(0));
    });

    for (const auto& table : tables) {
        if (!MirrorTables::safe(table) || MirrorTables::excluded(table)) continue;
        std::vector<std::string> key;
        ctx.db.read([&](sqlite3* h) { key = ctx.tables.pkColumns(h, table); });
        if (key.empty()) continue;
        // A sign-out or another account between two tables ends the sweep
        // before the next table is read.
        if (tokenMoved() || ctx.stop.stop_requested()) {
            result.note = "sweep cancelled";
            return result;
        }
        ++result.tables;
        json keys = json::array();
        try {
            MirrorSweepRows reader(ctx.storeFile, table, key);
            if (ctx.stop.stop_requested()) throw cancelled();
            while (true) {
                if (tokenMoved()) throw cancelled();
                auto batch = reader.next(ctx.clock.now());
                if (batch.empty()) {
                    reader.close();
                    if (tokenMoved() || ctx.stop.stop_requested()) {
                        result.note = "sweep cancelled";
                        return result;
                    }
                    if (!keys.empty()) {
                        try {
                            ctx.post("/os/reconcile", json{{"tbl", table}, {"keys", keys}}, ctx.stop);
                        } catch (const std::exception&) {
                            // The reconcile's outcome does not stop the sweep.
                        }
                    }
                    break;
                }
                auto answer = ctx.post("/os/push", json{{"rows", batch}}, ctx.stop);
                if (!boolField(answer, "ok").value_or(false)) {
                    auto why = textField(answer, "error").value_or("");
                    throw Error(kMirrorSweepDomain, 1, why.empty() ? "no ok" : why);
                }
                for (const auto& row : batch) keys.push_back(row["key"]);
                if (auto written = integerField(answer, "written")) result.rows += *written;
                if (ctx.stop.stop_requested()) throw cancelled();
            }
        } catch (const std::exception& e) {
            result.note = "sweep failed at " + table + ": " + e.what();
            return result;
        }
    }
    ctx.db.setMetaValue(kSweptKey, std::to_string(ctx.clock.now()));
    result.note = "swept";
    return result;
}

}  // namespace tavik
