#pragma once

#include <cstdint>
#include <functional>

namespace tavik::mls {

// Seconds since the Unix epoch. Lifetimes are checked against an injected
// source so tests (and the caller) decide what "now" is.
using TimeSource = std::function<std::uint64_t()>;

TimeSource systemTimeSource();

}  // namespace tavik::mls
