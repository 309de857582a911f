#pragma once
// The small text rules the roster's forms and server replies share.
#include <string>
#include <string_view>

namespace tavik {

// A gateway failure's message without its leading HTTP status: leading
// digits and spaces removed.
std::string withoutStatus(std::string_view message);

}  // namespace tavik
