#pragma once
// Names written into SQL text rather than bound: table and column names. A
// name that comes from outside (the server, a snapshot, a hook) is checked
// before it reaches a statement, and every name is quoted.
#include <string>
#include <string_view>

namespace tavik {

// One or more ASCII letters, digits or "_", whatever the user's locale says
// a letter is.
bool plainSqlIdentifier(std::string_view name);

// The name as a double-quoted SQL identifier, an inner '"' doubled.
std::string quotedSqlIdentifier(std::string_view name);

}  // namespace tavik
