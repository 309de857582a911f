// A small program of ours that restarts itself once, the way the program
// does after a sign-in into another workspace. Each run appends one JSON line
// to the file named by TAVIK_RELAUNCH_RECORD: its process id, executable and
// arguments; the second run also whether the first had already exited.
#include "core/account/account_session.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* record = std::getenv("TAVIK_RELAUNCH_RECORD");
    if (!record) return 2;
    std::string first;
    {
        std::ifstream in(record);
        std::getline(in, first);
    }
    nlohmann::json line{{"pid", ::getpid()},
                        {"exe", std::filesystem::read_symlink("/proc/self/exe").string()},
                        {"args", std::vector<std::string>(argv + 1, argv + argc)}};
    if (!first.empty()) {
        const pid_t old = nlohmann::json::parse(first).at("pid").get<pid_t>();
        line["oldGone"] = ::kill(old, 0) == -1 && errno == ESRCH;
        std::ofstream(record, std::ios::app) << line.dump() << "\n";
        return 0;
    }
    std::ofstream(record, std::ios::app) << line.dump() << "\n";

    tavik::AccountSession::setArguments(argc, argv);
    bool quit = false;
    tavik::AccountSession::installQuit([&] { quit = true; });
    tavik::AccountSession::relaunch();
    tavik::MainThread::drain();
    if (!quit) return 3;
    // Still alive for a while after asking to quit, as an application is.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 0;
}
