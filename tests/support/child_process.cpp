#include "support/child_process.h"

#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tavik::test {

std::vector<std::string> environmentWith(const std::map<std::string, std::optional<std::string>>& set) {
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        auto eq = entry.find('=');
        std::string name = entry.substr(0, eq);
        if (set.count(name)) continue;
        out.push_back(entry);
    }
    for (auto& [name, value] : set) {
        if (value) out.push_back(name + "=" + *value);
    }
    return out;
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> args, envp;
    for (auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), envp.data()) != 0) return -1;
    return pid;
}

pid_t spawn(const std::vector<std::string>& argv) { return spawn(argv, environmentWith({})); }

int waitExit(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run(const std::vector<std::string>& argv) {
    pid_t pid = spawn(argv);
    return pid < 0 ? -1 : waitExit(pid);
}

int runThisTest(const std::string& fullName, const std::vector<std::string>& env) {
    char self[4096] = {};
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -1;
    pid_t pid = spawn({std::string(self, static_cast<size_t>(n)), "--gtest_filter=" + fullName,
                       "--gtest_also_run_disabled_tests"},
                      env);
    return pid < 0 ? -1 : waitExit(pid);
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds within) {
    auto until = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace tavik::test
