#pragma once
// Notices when one of three store files of the workspace folder is changed by
// something other than this program (a shell command, another tool) and says
// so in the health log (area "storewatch", degrading), naming the processes
// that hold the file open and the newest copy it could be brought back from.
//
// Every few seconds each file is sampled and compared with the last sample
// the watch trusts. For the two knowledge databases a change counts only when
// SQLite's data_version on the program's own connection moved, which happens
// only when another connection committed. For the board file the program
// brackets its own saves (`selfWriteBegan` / `selfWriteEnded`), so a change
// outside a bracket is foreign.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

class Clock;
class SerialQueue;

enum class StoreFile { index, history, canvases };
enum class StoreVerdict { clean, fault, cannotTell, noBaseline };

const char* rawValue(StoreFile file);  // "index.sqlite", "history.sqlite", "canvases.json"
const char* rawValue(StoreVerdict verdict);

// One sample of one file.
struct StoreIdentity {
    std::int64_t dataVersion = -1;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    double mtime = 0;
    std::string sha;
    std::uint64_t mainSize = 0;
    double mainMtime = 0;
    std::uint64_t walSize = 0;
    double walMtime = 0;

    bool sameAs(const StoreIdentity& other, bool sqlite) const;
    // The change lines of this sample against an older one.
    std::vector<std::string> changesFrom(const StoreIdentity& old, bool sqlite) const;
};

struct StoreOpener {
    int pid = 0;
    std::string path;  // the opener's executable
    bool self = false;
};

struct StoreFault {
    double at = 0;
    StoreFile file = StoreFile::index;
    std::vector<std::string> changes;
    std::vector<StoreOpener> openers;
    std::optional<std::string> backup;
};

class StoreWatch {
public:
    // The data_version of the knowledge index's two connections (index,
    // history); absent for a connection that is not open. Read synchronously
    // on the index's own queue.
    using DataVersions = std::function<std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>>()>;

    struct Options {
        std::filesystem::path folder;
        DataVersions dataVersions;
        std::chrono::milliseconds period{5000};
        const Clock* clock = nullptr;  // the system clock when null
    };

    static StoreWatch& shared();
    explicit StoreWatch(Options options);
    ~StoreWatch();
    StoreWatch(const StoreWatch&) = delete;
    StoreWatch& operator=(const StoreWatch&) = delete;

    // Where the knowledge index's data versions come from (the index installs
    // it when it opens its databases).
    void setDataVersions(DataVersions source);

    // Takes the launch baseline and starts the periodic check; a second call does nothing.
    void start();
    void selfWriteBegan(StoreFile file);
    void selfWriteEnded(StoreFile file, bool resample);

    // For diagnostics and tests: the current verdict of a file and the faults so far.
    struct Status {
        StoreVerdict verdict = StoreVerdict::noBaseline;
        std::string reason;
        int checks = 0;
        bool stableSinceFault = false;
    };
    Status status(StoreFile file) const;
    std::vector<StoreFault> faults() const;

    static std::vector<StoreOpener> openersOf(const std::filesystem::path& file);
    static std::optional<std::string> newestBackup(StoreFile file, const std::filesystem::path& folder);

private:
    struct State;
    std::optional<StoreIdentity> sampleLocked(StoreFile file);
    void resampleLocked(StoreFile file, const std::string& note);
    void checkLocked(StoreFile file);
    void raiseFaultLocked(StoreFile file, const std::vector<std::string>& changes);
    void tickLocked();
    std::filesystem::path pathOf(StoreFile file) const;

    Options options_;
    const Clock& clock_;
    std::unique_ptr<State> state_;
    std::unique_ptr<SerialQueue> q_;  // last: stopped first, before the state goes
};

}  // namespace tavik
