#pragma once
// Child processes for the health tests: real foreign writers, holders of open
// files, and re-runs of this test binary in a changed environment.
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace tavik::test {

// Environment of this process with `set` applied (an empty optional removes the variable).
std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& set);

// Starts argv[0] (looked up on PATH) with the given environment; returns the pid.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env);
pid_t spawn(const std::vector<std::string>& argv);

// Waits for the child and returns its exit status (-1 when it did not exit normally).
int waitExit(pid_t pid);

// Runs a command to completion and returns its exit status.
int run(const std::vector<std::string>& argv);

// Runs one test of this binary (possibly a DISABLED_ one) in a child process.
int runThisTest(const std::string& fullName, const std::vector<std::string>& env);

// Polls `done` every few milliseconds until it holds or `within` passes.
bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within);

}  // namespace tavik::test
