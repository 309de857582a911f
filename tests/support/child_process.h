#pragma once
// Child processes for tests: real foreign writers, holders of open files,
// stand-in programs whose output is read, and re-runs of this test binary in
// a changed environment. Every test starts its processes through these.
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

// What a finished command wrote, and how it ended.
struct Captured {
    int status = -1;  // the exit status, -1 when it did not start or exit normally
    std::string out;
    std::string err;
};
// Runs a command to completion with the given environment, collecting its
// standard output and standard error.
Captured runCaptured(const std::vector<std::string>& argv, const std::vector<std::string>& env);

// Runs one test of this binary (possibly a DISABLED_ one) in a child process.
int runThisTest(const std::string& fullName, const std::vector<std::string>& env);

}  // namespace tavik::test
