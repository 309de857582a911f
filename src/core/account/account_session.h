#pragma once
// Restarts the program: a small relaunch process waits for this one to end
// and then starts the same executable with the same arguments. Used when a
// sign-in lands in another account's workspace and after a restore from the
// server brought something back.
//
// The arguments travel as separate entries of the relaunch process's argument
// vector (positional parameters of a fixed script); no command line is ever
// built from them.
#include <functional>
#include <string>
#include <vector>

namespace tavik {

class AccountSession {
public:
    // The script the relaunch process runs: "$1" is the old process id, the
    // rest the executable and its arguments.
    static constexpr const char* kScript = "while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; shift; exec \"$@\"";
    static constexpr const char* kScriptName = "tavik-relaunch";

    // Remembers the executable (resolved now, from /proc/self/exe) and the
    // arguments to start again. `main` calls it first thing.
    static void setArguments(int argc, const char* const* argv);
    // How the program asks itself to quit (the Qt layer: quit the
    // application). Until one is installed the relaunch only notes that
    // nothing asked the program to end.
    static void installQuit(std::function<void()> quit);

    // The relaunch process's argument vector: "/bin/sh", "-c", the script,
    // its name, this process id, the executable, the arguments.
    static std::vector<std::string> relaunchArguments();

    // Starts the relaunch process and, in a later turn of the main thread,
    // asks the program to quit; returns at once. When the process cannot
    // start, the system log says so and the program keeps running.
    static void relaunch();
};

}  // namespace tavik
