#pragma once
// A file size as a person reads it: decimal units (1 KB = 1,000 bytes), the
// way file managers show sizes. Whole bytes below a kilobyte ("1 byte",
// "999 bytes"), no decimals for KB, one for MB, two from GB on, trailing
// zeros dropped ("21 MB", "1.5 MB", "2.25 GB"); zero is "Zero KB".
#include <cstdint>
#include <string>

namespace tavik {

std::string fileByteCount(std::int64_t bytes);

}  // namespace tavik
