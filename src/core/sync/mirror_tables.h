#pragma once
// What the change-log mirror's flows share: the tables it leaves alone, the
// check that a table name may reach SQL, each table's key and columns, the
// mapping between a change key and key values, one row read as JSON, the
// comparison of a local row with a server row, the two statements that write
// or delete a server row, and the tag that marks this machine's changes.
//
// The SQL operations run inside a read or write body of the store, on its
// database queue; none of them opens or ends a transaction.
#include "core/store/demo_seed.h"
#include "core/util/locked.h"

#include <sqlite3.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tavik {

class MirrorTables {
public:
    // (column, value text) for each key column, in key order.
    using KeyParts = std::vector<std::pair<std::string, std::string>>;

    // The ten tables the mirror keeps out of push, pull and sweep.
    static const std::set<std::string>& excludedTables();
    static bool excluded(const std::string& table) { return excludedTables().count(table) > 0; }

    // Whether a table name may be put into SQL: plain ASCII letters, digits
    // and "_", never a full-text table and never one of SQLite's own.
    static bool safe(const std::string& table);
    // The name as a quoted SQL identifier.
    static std::string quoted(const std::string& identifier);

    // This machine's mark on the changes it pushes: base 36 of the stable hash
    // of "osmirror|" and the device id.
    static std::string deviceTag(const std::string& deviceId);

    // Whether a server row says nothing the local row does not (only the
    // server row's columns are looked at; numbers within 0.000001 are equal).
    static bool sameRow(const nlohmann::json& local, const nlohmann::json& server);
    // How a JSON value is bound: null, text, double for a floating number,
    // integer for other numbers and booleans, JSON text for arrays and objects.
    static DemoSeed::B bind(const nlohmann::json& value);

    // Whether the name is, byte for byte, one of the store's own tables.
    static bool schemaTable(sqlite3* db, const std::string& table);

    // The table's key columns in key order; empty for an unknown table (a
    // name that is not exactly one of the store's own tables), one without a
    // declared key, or a name that fails `safe`.
    std::vector<std::string> pkColumns(sqlite3* db, const std::string& table);
    // All of the table's columns in declared order; empty when unknown.
    std::vector<std::string> columns(sqlite3* db, const std::string& table);
    // The key values a change key names: the text after the last "/" for a
    // one-column key, the "|"-separated pieces for a composite one.
    std::optional<KeyParts> keyParts(sqlite3* db, const std::string& table, const std::string& key);
    // The local row as column → text, integer, real or null (blobs read as null).
    std::optional<nlohmann::json> rowJSON(sqlite3* db, const std::string& table, const std::string& key);

    // Writes a server row in place: inserted when new, otherwise only the
    // columns the server row names are updated (the row keeps its identity,
    // so rows that refer to it stay). False when nothing could be written.
    bool upsert(sqlite3* db, const std::string& table, const nlohmann::json& row);
    // Deletes the row the change key names (no such row is still a success).
    bool remove(sqlite3* db, const std::string& table, const std::string& key);

    // Forget every table shape (after a restore).
    void forget();

private:
    using Cache = std::map<std::string, std::vector<std::string>>;
    Locked<Cache> pkCache_;
    Locked<Cache> columnCache_;
};

}  // namespace tavik
