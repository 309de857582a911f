#pragma once
// Every board of the workspace in one document, "canvases.json", in the
// account's private folder. The store keeps each board twice: typed values
// (`canvases`) that views draw, and the raw dictionaries read from the file
// (`rawRoot`), which are what is written back, so every key of the file
// survives. Editing operations change both forms in step and mark the store
// dirty; the document is written one second after the last edit on the
// serial queue "tavik.store.io", through a temporary file that replaces it in
// one step, with one session backup per launch. Long card values live in
// content-named blob files beside it; media files and the old thumbnail file
// too. The workspace exports to a backup file and restores from one.
//
// One store per process, created by the application at launch. Everything
// but the image cache belongs to the main thread; file writes run on the I/O
// queue and their follow-ups come back through `MainThread::post`. A failed
// disk write never loses the previous document.
#include "core/board/board_model.h"
#include "core/util/main_thread.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavik {

class Clock;
class DelayScheduler;
class Preferences;

// A decoded picture as the drawing layer made it; the store only keeps it.
struct BoardImage {
    int width = 0;
    int height = 0;
    std::shared_ptr<const void> pixels;  // the drawing layer's own image object
};

// The picture work the store asks of the drawing layer, installed by it.
struct BoardImaging {
    // The bytes' first image, downsampled inside the decoder so its longer
    // side is at most `maxPixel` (0: full size), orientation applied.
    std::function<std::optional<BoardImage>(const std::string& bytes, int maxPixel)> decode;
    // A JPEG data URL of a file's picture (longer side at most 1000 px) and
    // its width / height; no URL when none can be made.
    using Thumb = std::pair<std::optional<std::string>, double>;
    std::function<Thumb(const std::filesystem::path& file)> thumbFromImage;
    std::function<Thumb(const std::filesystem::path& file)> thumbFromVideo;
};

class BoardStore {
public:
    struct Options {
        std::filesystem::path folder;         // the workspace folder (`DataStore::nativeDir()`)
        std::filesystem::path legacyFolder;   // the older web version's folder, read only
        const Clock* clock = nullptr;         // wall clock for stamps and names; the system clock when null
        DelayScheduler* scheduler = nullptr;  // the save's debounce; required
        Preferences* defaults = nullptr;      // the write gate's key; the standard domain when null
        // Where media links are made (0700, this user's); `AppPaths::runtimeDir()/"media-links"` when empty.
        std::filesystem::path linkFolder;
        BoardImaging imaging;
    };

    static constexpr const char* kWriteGateKey = "tavik.native.writeEnabled";
    static constexpr double kDebounceSeconds = 1.0;
    static constexpr int kBackupsKept = 7;
    static constexpr std::size_t kBlobBytes = 8192;

    explicit BoardStore(Options options);
    ~BoardStore();
    BoardStore(const BoardStore&) = delete;
    BoardStore& operator=(const BoardStore&) = delete;

    // ---- The document (load, parse, migration) ----
    // Replaces boards, raw dictionaries and old thumbnails from the folder.
    void load();
    const std::vector<std::shared_ptr<Canvas>>& canvases() const { return canvases_; }
    const nlohmann::json& rawRoot() const { return rawRoot_; }
    const std::map<std::string, std::string>& thumbURLs() const { return thumbURLs_; }

    static std::optional<Node> parseNode(const nlohmann::json& raw);
    static std::optional<Edge> parseEdge(const nlohmann::json& raw);
    // Width and height of a card without a usable stored size.
    static std::pair<double, double> defaultDims(const std::string& type, const nlohmann::json& data);
    // A JSON number as a length; anything else (text of digits included) is none.
    static std::optional<double> num(const nlohmann::json& value);
    // "claude" → "anchor" in card ids and types and in wire ids, sources and
    // targets; copies `backupFrom` to "canvases.json.pre-claude-rename" once,
    // before anything is written. Answers the number of changes.
    static int migrateLegacyAnchor(nlohmann::json& boards, const std::optional<std::filesystem::path>& backupFrom);

    // ---- Blob files ----
    // Long top-level card data strings as "@blob:<name>" references (a copy).
    static nlohmann::json externalizeForDisk(const nlohmann::json& boards, const std::filesystem::path& blobDir);
    // References replaced by the texts they name; missing ones stay. Takes
    // the boards by value: a load hands over its parsed document.
    static nlohmann::json resolveBlobs(nlohmann::json boards, const std::filesystem::path& blobDir);

    // ---- Saving, the write gate and backups ----
    std::function<void()> onDidPersist;                         // main thread, after each successful write
    std::function<void(const std::string&)> onSaveStateChange;  // "viewing", "saving" or "saved"
    bool writeEnabled() const { return writeEnabled_; }
    bool dirty() const { return dirty_; }
    // Serialises now and hands the bytes to the I/O queue; false when nothing was handed over.
    bool persistNow();
    // Writes a pending save at once and waits for every queued write; false
    // when the document on disk is not the one in memory afterwards.
    bool flushPendingWrites();
    std::pair<bool, std::optional<std::string>> setWriteEnabled(bool on);
    std::string saveStateNow() const;

    // ---- Thumbnails ----
    std::optional<std::string> thumbURL(const Node& node) const;
    std::optional<BoardImage> decodeDataURL(const std::string& url, int maxPixel);
    std::optional<BoardImage> thumbImage(const Node& node, int maxPixel);
    // Rebuilds the thumbnails of media cards that lost theirs, one at a time
    // off the main thread; returns at once.
    void repairThumbs();

    // ---- Editing (main thread; each ends by marking the store dirty) ----
    std::shared_ptr<Canvas> canvas(const std::string& id) const;
    std::string addCanvas(const std::string& name, const std::optional<std::string>& id, bool seedBrain);
    void renameCanvas(const std::string& id, const std::string& name);
    void addNode(const std::string& canvasId, nlohmann::json raw, Node typed);
    void addEdge(const std::string& canvasId, nlohmann::json raw, Edge typed);
    std::vector<std::string> removeNode(const std::string& canvasId, const std::string& nodeId);
    void removeEdge(const std::string& canvasId, const std::string& edgeId);
    void setNodePosition(const std::string& canvasId, const std::string& nodeId, double x, double y);
    void setNodeSize(const std::string& canvasId, const std::string& nodeId, double w, double h);
    void setNodeDataValue(const std::string& canvasId, const std::string& nodeId, const std::string& key,
                          const nlohmann::json& value);
    void removeNodeDataValue(const std::string& canvasId, const std::string& nodeId, const std::string& key);
    void setNodeCompValue(const std::string& canvasId, const std::string& nodeId, const std::string& field,
                          const std::string& value);
    void setEdgeKind(const std::string& canvasId, const std::string& edgeId, const std::optional<std::string>& kind);
    std::optional<nlohmann::json> rawNodeDict(const std::string& canvasId, const std::string& nodeId) const;
    std::optional<nlohmann::json> rawEdgeDict(const std::string& canvasId, const std::string& edgeId) const;
    // "c" + base-36 milliseconds + three base-36 random characters.
    static std::string newCanvasId(const Clock& clock);

    // ---- Media files ----
    std::optional<std::string> saveMedia(const std::filesystem::path& from, const std::string& mime);
    std::optional<std::filesystem::path> mediaFileURL(const std::string& mediaId);
    static std::string randomMediaId();
    // Letters, digits, "-" and "_" only: an id never names a path elsewhere.
    static bool validMediaId(const std::string& mediaId);

    // ---- Workspace backup ----
    std::optional<std::string> exportBackupData();
    std::optional<int> importCanvases(const std::string& bytes);

    std::filesystem::path canvasesFile() const { return options_.folder / "canvases.json"; }
    std::filesystem::path blobDir() const { return options_.folder / "blobs"; }
    const Options& options() const { return options_; }

private:
    const Clock& clock() const;
    // Rebuilds `canvases_` from `rawRoot_` as the load does.
    void rebuildCanvases();
    void markDirty();
    void scheduleWrite();
    void emitSaveState(const std::string& state);
    void pruneBackups();
    void loadThumbs();
    std::optional<std::size_t> rawCanvasIndex(const std::string& id) const;
    void withRawNodes(const std::string& canvasId, const std::function<void(nlohmann::json& nodes)>& change);
    void withRawEdges(const std::string& canvasId, const std::function<void(nlohmann::json& edges)>& change);
    std::map<std::string, std::string>& mediaIndex();
    std::map<std::string, std::string>& nativeMediaEntries();

    Options options_;
    std::vector<std::shared_ptr<Canvas>> canvases_;
    nlohmann::json rawRoot_ = nlohmann::json::array();
    std::map<std::string, std::string> thumbURLs_;
    std::map<std::string, BoardImage> imageCache_;
    std::mutex imageLock_;
    bool writeEnabled_ = true;
    bool dirty_ = false;
    std::uint64_t writeGeneration_ = 0;  // a debounced write runs only while it is still the newest
    bool ioBackupDone_ = false;
    std::optional<std::map<std::string, std::string>> mediaIndex_;
    std::optional<std::map<std::string, std::string>> nativeMediaEntries_;
    int failedWrites_ = 0;  // writes that failed in a row: the retry's back-off
    // Follow-ups posted to the main thread run only while the store exists.
    PostGuard guard_;

    // Each part of the store may add its private members below this line.

    // Workspace backup: `rawRoot_` with "@thumbstore" cards given their data URLs, and one
    // legacy store's value (its file first, then the web shell's text; objects and arrays only).
    nlohmann::json rehydratedCanvases() const;
    std::optional<nlohmann::json> exportStoreValue(const std::string& key,
                                                   const std::map<std::string, std::string>& fromLocalStore) const;
    // The thumbnail repair: its worker (made on first use; it probes file
    // types off the main thread), and the step that takes the next card.
    struct ThumbRepairJob;
    std::shared_ptr<class SerialQueue> thumbRepairQueue_;
    void repairNextThumb(std::shared_ptr<ThumbRepairJob> job);

    // Saving: every document handed to the I/O queue gets the next number;
    // the ledger, shared with the queue, holds the number of the one on disk.
    struct SaveLedger;
    std::shared_ptr<SaveLedger> saveLedger_;
    std::uint64_t handedSerial_ = 0;
    // The main thread's follow-up of one finished write.
    void settleWrite(std::uint64_t serial, bool ok);
};

}  // namespace tavik
