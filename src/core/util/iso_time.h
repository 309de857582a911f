#pragma once
// A moment as ISO 8601 internet date-time text in UTC with milliseconds:
// "2024-03-05T14:07:09.123Z". Milliseconds are truncated, so the text never
// names a later second than the clock's.
#include <string>

namespace tavik {

std::string isoTimeMillis(double secondsSince1970);

}  // namespace tavik
