#pragma once
// The few statement shapes every Instagram reader runs on the workspace
// database: one value read, an existence check, a count, and one statement as
// its own change-logged write under the store's default actor.
#include "core/store/demo_seed.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class TavikDB;

struct IGSql {
    using Values = std::vector<DemoSeed::B>;

    // The first column of the first row as text (NULL reads as ""), or
    // nothing when there is no row or the statement cannot run.
    static std::optional<std::string> text(TavikDB& db, const std::string& sql, const Values& values);
    static bool exists(TavikDB& db, const std::string& sql, const Values& values);
    // The first column of the first row as an integer; 0 when none.
    static std::int64_t integer(TavikDB& db, const std::string& sql, const Values& values);
    // Runs one statement as a change-logged write; true when it committed.
    static bool write(TavikDB& db, const std::string& table, const std::string& key, const std::string& op,
                      const std::string& sql, const Values& values);
};

}  // namespace tavik
