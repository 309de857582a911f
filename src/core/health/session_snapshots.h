#pragma once
// Once per launch, copies of the per-account document files and the knowledge
// history database go into "backups/<launch time in seconds>" of the
// workspace folder, so a file damaged later in the run can be brought back by
// hand. The 7 newest snapshot folders are kept. Problems are noted in the
// health log (area "snapshot", not degrading); the launch goes on.
#include <filesystem>
#include <string>
#include <vector>

namespace tavik {

class Clock;

class SessionSnapshots {
public:
    static constexpr int kKeep = 7;
    // The files copied, in this order.
    static const std::vector<std::string>& files();

    // Takes the launch snapshot of the workspace folder.
    static void take();
    static void take(const std::filesystem::path& workspace, const Clock& clock);

    // Whether a folder name reads as a whole decimal integer that fits 64 bits
    // (an optional sign, then digits only).
    static bool isSnapshotName(const std::string& name);
};

}  // namespace tavik
