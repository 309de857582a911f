#pragma once
// One line to the system log (standard error, which the session journal keeps).
// The text is written as it stands, never used as a format.
#include <string_view>

namespace tavik {

void systemLog(std::string_view line);

}  // namespace tavik
