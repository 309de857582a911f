#pragma once
// Random (version 4) UUIDs from the system's random source, in the
// 8-4-4-4-12 form.
#include <string>

namespace tavik {

enum class UuidCase { lower, upper };

std::string uuidV4(UuidCase letters = UuidCase::lower);

}  // namespace tavik
