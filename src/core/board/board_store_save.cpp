// Saving the board document: a burst of edits becomes one write one second
// after the last edit; the bytes are made on the main thread and written on
// the process-wide I/O queue through "canvases.json.native-tmp", which then
// replaces the document in one rename, so a reader never sees half a
// document. The first write of a launch copies the old document to a session
// backup. A failed write keeps the previous document, says so in the health
// log and tries again with a growing pause, so edits are not lost at quit.
#include "core/board/board_store.h"

#include "core/board/board_cards.h"
#include "core/health/health_log.h"
#include "core/health/store_watch.h"
#include "core/platform/atomic_file.h"
#include "core/platform/preferences.h"
#include "core/platform/system_log.h"
#include "core/util/clock.h"
#include "core/util/delay_scheduler.h"
#include "core/util/serial_queue.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

namespace tavik {

namespace fs = std::filesystem;

struct BoardStore::SaveLedger {
    // The number of the last document that reached the disk whole.
    std::atomic<std::uint64_t> onDisk{0};
};

namespace {

constexpr const char* kBoardSaveHealthArea = "boards";
constexpr const char* kBoardBackupPrefix = "canvases.json.native-backup-";
constexpr const char* kBoardTempSuffix = ".native-tmp";
constexpr double kBoardRetryMaxSeconds = 60;

// One queue for every write of the document and its backups, so they land in
// the order they were handed over.
SerialQueue& boardStoreIoQueue() {
    // The watch and the health log are made first so they outlive the queue's
    // last work at exit.
    StoreWatch::shared();
    HealthLog::shared();
    static SerialQueue queue("tavik.store.io");
    return queue;
}

// The document goes to `temp` as an atomic write of its own (flushed,
// owner-only), which then replaces `dest` in one rename. Empty on success,
// else the system's message; on failure no file of ours is left at `temp`
// (a folder someone planted there stays).
std::string boardSaveReplaceFile(const fs::path& dest, const fs::path& temp, const std::string& bytes) {
    std::string error = writeFileAtomically(temp, bytes);
    if (error.empty() && ::rename(temp.c_str(), dest.c_str()) != 0) error = std::strerror(errno);
    if (!error.empty()) {
        ::unlink(temp.c_str());
        return error;
    }
    int dir = ::open(dest.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

// The document as it goes to disk: `externalizeForDisk` over the whole
// document would copy every card to change a few long values, so only those
// values go through it, and its answers are swapped into the document for
// the one dump and swapped back after.
std::string boardSaveSerialize(nlohmann::json& boards, const fs::path& blobDir) {
    std::vector<nlohmann::json*> longValues;
    auto cards = nlohmann::json::array();
    forEachCardData(boards, [&](nlohmann::json&, nlohmann::json& data) {
        for (auto& [key, value] : data.items()) {
            if (!value.is_string() || value.get_ref<const std::string&>().size() < BoardStore::kBlobBytes) continue;
            longValues.push_back(&value);
            cards.push_back({{"data", {{"value", value}}}});
        }
    });
    auto onDisk = BoardStore::externalizeForDisk(nlohmann::json::array({{{"nodes", std::move(cards)}}}), blobDir);
    std::vector<std::pair<nlohmann::json*, nlohmann::json*>> swapped;
    if (!longValues.empty()) {
        auto& written = onDisk[0]["nodes"];
        for (std::size_t i = 0; i < longValues.size(); ++i) {
            auto& value = written[i]["data"]["value"];
            if (value != *longValues[i]) swapped.emplace_back(longValues[i], &value);
        }
    }
    struct SwapBack {
        std::vector<std::pair<nlohmann::json*, nlohmann::json*>>& pairs;
        ~SwapBack() {
            for (auto& [mine, theirs] : pairs) mine->swap(*theirs);
        }
    };
    for (auto& [mine, theirs] : swapped) mine->swap(*theirs);
    SwapBack restore{swapped};
    // Invalid UTF-8 in one value becomes U+FFFD instead of failing every later save.
    return boards.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool BoardStore::persistNow() {
    if (!writeEnabled_) return false;
    std::string bytes;
    try {
        bytes = boardSaveSerialize(rawRoot_, blobDir());
    } catch (const std::exception&) {
        systemLog("tavik.native: persist FAILED to serialize");
        return false;
    }
    dirty_ = false;
    const bool backupDue = !ioBackupDone_;
    ioBackupDone_ = true;
    const std::string backupName =
        kBoardBackupPrefix + std::to_string(static_cast<long long>(std::trunc(clock().now())));
    const std::uint64_t serial = ++handedSerial_;
    if (!saveLedger_) saveLedger_ = std::make_shared<SaveLedger>();

    boardStoreIoQueue().async([this, alive = guard_.watch(), ledger = saveLedger_, serial, backupDue, backupName,
                               folder = options_.folder, bytes = std::move(bytes)] {
        const fs::path dest = folder / "canvases.json";
        StoreWatch::shared().selfWriteBegan(StoreFile::canvases);
        std::error_code ec;
        if (backupDue && fs::exists(dest, ec)) {
            fs::copy_file(dest, folder / backupName, ec);
            if (!ec) {
                systemLog("tavik.native: wrote session backup " + backupName);
            } else {
                systemLog("tavik.native: session backup FAILED " + backupName + ": " + ec.message());
                HealthLog::shared().note(kBoardSaveHealthArea,
                                         "could not take the session backup of canvases.json: " + ec.message(), false);
            }
            MainThread::post([this, alive] {
                if (!alive.expired()) pruneBackups();
            });
        }
        const std::string error =
            boardSaveReplaceFile(dest, folder / ("canvases.json" + std::string(kBoardTempSuffix)), bytes);
        const bool ok = error.empty();
        if (ok) {
            ledger->onDisk.store(serial);
            systemLog("tavik.native: persisted canvases.json (" + std::to_string(bytes.size()) + " bytes)");
        } else {
            systemLog("tavik.native: persist FAILED " + error);
            HealthLog::shared().note(kBoardSaveHealthArea,
                                     "could not save canvases.json: " + error + "; the previous version stays on disk",
                                     true);
        }
        StoreWatch::shared().selfWriteEnded(StoreFile::canvases, true);
        MainThread::post([this, alive, serial, ok] {
            if (!alive.expired()) settleWrite(serial, ok);
        });
    });
    return true;
}

void BoardStore::settleWrite(std::uint64_t serial, bool ok) {
    // Only the newest document handed over decides: an older one that failed
    // is covered by the newer write, an older one that succeeded is stale.
    const bool newest = serial == handedSerial_;
    if (ok) {
        if (newest) {
            if (failedWrites_ > 0) HealthLog::shared().clear(kBoardSaveHealthArea);
            failedWrites_ = 0;
        }
        emitSaveState(!writeEnabled_ ? "viewing" : (dirty_ || !newest ? "saving" : "saved"));
        if (onDidPersist) onDidPersist();
        return;
    }
    if (!newest) return;
    dirty_ = true;
    ++failedWrites_;
    // 1 s, 2 s, 4 s ... at most a minute; a new edit or a flush writes sooner.
    const double pause = std::min(kBoardRetryMaxSeconds, std::ldexp(1.0, std::min(failedWrites_ - 1, 6)));
    const std::uint64_t generation = ++writeGeneration_;
    if (options_.scheduler) {
        options_.scheduler->after(pause, [this, alive = guard_.watch(), generation] {
            if (alive.expired() || generation != writeGeneration_) return;
            if (writeEnabled_ && dirty_) persistNow();
        });
    }
    emitSaveState(saveStateNow());
}

bool BoardStore::flushPendingWrites() {
    ++writeGeneration_;
    if (writeEnabled_ && dirty_) persistNow();
    boardStoreIoQueue().sync([] {});
    const std::uint64_t onDisk = saveLedger_ ? saveLedger_->onDisk.load() : 0;
    // A write that failed leaves the store dirty now, not only once its
    // follow-up reaches the main thread.
    if (onDisk != handedSerial_) dirty_ = true;
    return !dirty_;
}

std::pair<bool, std::optional<std::string>> BoardStore::setWriteEnabled(bool on) {
    Preferences& defaults = options_.defaults ? *options_.defaults : Preferences::standard();
    defaults.set(kWriteGateKey, on);
    if (!on) {
        writeEnabled_ = false;
        ++writeGeneration_;
        emitSaveState("viewing");
        return {true, std::nullopt};
    }
    writeEnabled_ = true;
    if (dirty_) {
        scheduleWrite();
        emitSaveState("saving");
    } else {
        emitSaveState("saved");
    }
    return {true, std::nullopt};
}

std::string BoardStore::saveStateNow() const { return !writeEnabled_ ? "viewing" : (dirty_ ? "saving" : "saved"); }

void BoardStore::markDirty() {
    dirty_ = true;
    if (!writeEnabled_) return;
    scheduleWrite();
    emitSaveState("saving");
}

void BoardStore::scheduleWrite() {
    const std::uint64_t generation = ++writeGeneration_;
    if (!options_.scheduler) return;
    options_.scheduler->after(kDebounceSeconds, [this, alive = guard_.watch(), generation] {
        if (alive.expired() || generation != writeGeneration_) return;
        persistNow();
    });
}

void BoardStore::emitSaveState(const std::string& state) {
    MainThread::post(guard_, [this, state] {
        if (onSaveStateChange) onSaveStateChange(state);
    });
}

void BoardStore::pruneBackups() {
    std::error_code ec;
    fs::directory_iterator it(options_.folder, ec);
    if (ec) return;
    std::vector<std::string> names;
    for (const auto& entry : it) {
        std::string name = entry.path().filename().string();
        if (name.rfind(kBoardBackupPrefix, 0) == 0) names.push_back(std::move(name));
    }
    if (names.size() <= static_cast<std::size_t>(kBackupsKept)) return;
    std::sort(names.begin(), names.end(), std::greater<>());
    for (std::size_t i = kBackupsKept; i < names.size(); ++i) fs::remove(options_.folder / names[i], ec);
    systemLog("tavik.native: pruned " + std::to_string(names.size() - kBackupsKept) + " old backups");
}

}  // namespace tavik
