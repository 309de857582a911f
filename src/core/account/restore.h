#pragma once
// The first-run restore: when the local workspace is empty (no people, no
// conversations, no boards file) and no attempt was made in the last hour,
// the account's workspace is brought back from the server in one run, with
// short progress texts for the user, and the program restarts on the
// restored data when anything came back. Called after a sign-in and at the
// end of the launch of a signed-in account.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tavik {

class Clock;
class OSMirror;
class TavikDB;

class Restore {
public:
    static constexpr const char* kStampKey = "restore.lastAt";
    static constexpr const char* kBoardsFile = "canvases.json";
    static constexpr const char* kArea = "restore";
    static constexpr double kQuietSeconds = 3600;

    struct Outcome {
        std::int64_t rows = 0;            // rows the change-log restore wrote
        std::vector<std::string> stores;  // document stores written back
        std::int64_t captures = 0;        // knowledge documents written back
        std::string status;               // "restored", else why the run stopped
    };
    using Progress = std::function<void(const std::string& text)>;

    // What a run works on; empty members take the program's own.
    struct Options {
        TavikDB* db = nullptr;
        OSMirror* mirror = nullptr;
        std::filesystem::path folder;  // the workspace folder holding the boards file
        const Clock* clock = nullptr;
        std::function<void()> relaunch;                        // AccountSession::relaunch
        std::function<void(std::chrono::milliseconds)> pause;  // before the restart; a real sleep
    };

    static bool needed();
    static bool needed(const Options& options);

    // Blocks its caller (not the main thread); `progress` is called on that
    // thread. Never throws.
    static Outcome run(bool relaunch, const Progress& progress);
    static Outcome run(const Options& options, bool relaunch, const Progress& progress);

    // The stamp as stored: the shortest decimal that reads back the same, with a fraction.
    static std::string stampText(double seconds);
};

}  // namespace tavik
