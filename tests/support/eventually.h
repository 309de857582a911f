#pragma once
// Waiting for something another thread or process does, for the few tests
// whose clock cannot be injected (a second process, the file system, a
// listener's own thread).
#include <chrono>
#include <functional>

namespace tavik::test {

// Polls `done` every few milliseconds until it holds or `within` passes;
// tells whether it held.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within);

}  // namespace tavik::test
