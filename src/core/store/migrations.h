#pragma once
// The numbered schema migrations of tavik.sqlite. The list only ever grows at
// the end: a change to the schema is a new migration, never an edit of an old one.
#include <vector>

namespace tavik {

struct Migration {
    int version;
    const char* sql;  // may hold several statements
};

inline constexpr int kSchemaVersion = 82;

// Every migration, versions 1 to kSchemaVersion in ascending order.
const std::vector<Migration>& migrations();

}  // namespace tavik
