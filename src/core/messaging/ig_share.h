#pragma once
// The media of Instagram messages as files of this machine: the picture of a
// message (a photo, the cover of a shared post or reel, a story's image, or a
// video's first picture), voice audio with its length, and the two launch
// passes over the stored events (the one-time share backfill and the
// missing-cover pass, run at every launch).
//
// Every fetch answers a path or nothing and never throws; a message row is
// changed only after its file was written. Fetches block on the network:
// call them off the main thread, or hand them to the media queue with the
// `...Soon` forms. File names come from message ids, which come from webhook
// data, so a name that is not a plain store file name is never written.
#include "core/messaging/ig_pull.h"
#include "core/messaging/ig_sql.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavik {

class SerialQueue;
class TavikDB;

class IGShare {
public:
    static constexpr const char* kBackfilledKey = "os.ig.shares.backfilled";
    static constexpr std::size_t kVideoLimit = 41'943'040;    // bytes, inclusive
    static constexpr std::size_t kSmallestVideoBytes = 1024;  // a body this size or smaller is no video
    static constexpr std::size_t kAudioLimit = 26'214'400;    // bytes, exclusive
    static constexpr double kFrameQuality = 0.85;

    struct Options {
        TavikDB* db = nullptr;                            // null: the workspace store
        std::optional<std::filesystem::path> workspace;   // none: the workspace's data folder
        std::optional<std::filesystem::path> tempFolder;  // none: the system's temporary folder
        // Asks the picture store for a file; true when it is here afterwards.
        // Null: the picture store.
        std::function<bool(const std::string& relativePath)> fetchFromStore;
        // Asks the inbox for a full reload; null: the installed engine hook.
        std::function<void()> reloadLive;
        // Where the launch passes send their cover fetches (direct address,
        // link, message id); null: `fetchCoverSoon`.
        std::function<void(const std::string&, const std::string&, const std::string&)> queueCover;
    };

    static IGShare& shared();
    explicit IGShare(Options options);
    ~IGShare();
    IGShare(const IGShare&) = delete;
    IGShare& operator=(const IGShare&) = delete;

    // Gives the engine's media hooks and its voice repair to the shared
    // instance, so the readers' downloads run on the media queue.
    static void installHooks();

    // The picture of a message: the direct address when there is one, else
    // the cover address of `link`; as an image, else as a video's first
    // picture, else from the picture store. Records media_path and answers
    // "ig-media/<messageId>.jpg", or nothing.
    std::optional<std::string> fetchCover(const std::string& direct, const std::string& link,
                                          const std::string& messageId);
    // A voice message's audio into "ig-media/" + `voiceFileName` with its
    // length; answers the stored file, or nothing.
    std::optional<std::filesystem::path> fetchAudio(const std::string& url, const std::string& messageId);
    // The length of an audio file in whole milliseconds; 0 when unreadable.
    static std::int64_t durationMs(const std::filesystem::path& file);
    // Measures the file and stores the length on a message that has none;
    // answers the measured milliseconds.
    std::int64_t stampDuration(const std::filesystem::path& file, const std::string& messageId);

    // The launch passes; both return at once after their reads, their fetches
    // run on the media queue.
    void backfillExisting();
    void fillMissingCovers();
    // Measures or fetches the voice messages the engine's repair pass found,
    // one after the other on the media queue, then asks for one reload.
    void repairVoice(std::vector<IGPull::VoiceRepair> found);

    void fetchCoverSoon(const std::string& direct, const std::string& link, const std::string& messageId);
    void fetchAudioSoon(const std::string& url, const std::string& messageId);
    // Waits until the media queue has run everything given to it so far.
    void settle();

    // The file name `name` as a media file name: at most 160 bytes of
    // A-Z a-z 0-9 "_" "." "-", not starting with ".", with a picture or
    // audio extension. Names that fail are never written or asked for.
    static bool isStoreFileName(const std::string& name);
    // The one file name of a voice message's audio, for the fetch that writes
    // it and the views that look for it: "va_" + the message id with every
    // byte other than A-Z a-z 0-9 "_" "." "-" turned into "_", + ".m4a".
    // Empty when that is no store file name (an empty or too long id).
    static std::string voiceFileName(const std::string& messageId);

private:
    std::optional<std::string> posterFrame(const std::string& url, const std::string& key);
    std::optional<std::string> bytesFrom(const std::string& url, std::size_t limit, std::size_t smallest, int seconds);
    bool record(const std::string& messageId, const std::string& sql, const IGSql::Values& values);
    bool fromStore(const std::string& relative);
    void reload();
    void queueCover(const std::string& direct, const std::string& link, const std::string& messageId);
    std::filesystem::path workspace() const;
    std::filesystem::path tempFolder() const;

    Options options_;
    TavikDB& db_;
    std::atomic<bool> stopping_{false};  // queued fetches left at quit are skipped
    std::unique_ptr<SerialQueue> media_;
};

}  // namespace tavik
