#include "core/account/account_session.h"

#include "core/platform/system_log.h"
#include "core/util/locked.h"
#include "core/util/main_thread.h"

#include <cstring>
#include <filesystem>

#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace tavik {
namespace {

struct Launch {
    std::string executable;
    std::vector<std::string> arguments;
};

Locked<Launch>& launch() {
    static Locked<Launch> cell;
    return cell;
}

Locked<std::function<void()>>& quitHook() {
    static Locked<std::function<void()>> cell;
    return cell;
}

std::string selfExecutable() {
    std::error_code ec;
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

}  // namespace

void AccountSession::setArguments(int argc, const char* const* argv) {
    Launch l;
    l.executable = selfExecutable();
    for (int i = 1; i < argc; ++i) l.arguments.emplace_back(argv[i]);
    launch().set(std::move(l));
}

void AccountSession::installQuit(std::function<void()> quit) { quitHook().set(std::move(quit)); }

std::vector<std::string> AccountSession::relaunchArguments() {
    auto l = launch().get();
    if (l.executable.empty()) l.executable = selfExecutable();
    std::vector<std::string> args{"/bin/sh", "-c", kScript, kScriptName, std::to_string(::getpid()), l.executable};
    args.insert(args.end(), l.arguments.begin(), l.arguments.end());
    return args;
}

void AccountSession::relaunch() {
    auto args = relaunchArguments();
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        systemLog(std::string("Tavik could not prepare a workspace restart: ") + std::strerror(rc));
        return;
    }
    // Asked in a later turn, so the caller finishes what it was doing first.
    MainThread::post([] {
        auto quit = quitHook().get();
        if (quit) {
            quit();
        } else {
            systemLog("tavik.native: a restart is waiting, but nothing asks the program to quit; close it to restart");
        }
    });
}

}  // namespace tavik
