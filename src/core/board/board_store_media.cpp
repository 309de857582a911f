// Card thumbnails (the old thumbnail file, the decode cache, the start-up
// repair) and media files (copies under random ids, their index, and links
// named with an extension so that players can tell the kind).
#include "core/board/board_store.h"
#include "core/board/signposter.h"
#include "core/health/health_log.h"
#include "core/platform/app_paths.h"
#include "core/platform/atomic_file.h"
#include "core/platform/system_log.h"
#include "core/store/persist.h"
#include "core/util/ascii.h"
#include "core/util/base64.h"
#include "core/util/clock.h"
#include "core/util/hex.h"
#include "core/util/serial_queue.h"
#include "core/util/stable_hash.h"

#include <random>
#include <set>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavik {
namespace fs = std::filesystem;

namespace {

// What a media link is named with, by the type the file was saved with;
// anything else (and a file without an index entry) plays as "mp4".
const std::map<std::string, std::string, std::less<>>& mediaLinkExtensions() {
    static const std::map<std::string, std::string, std::less<>> table{
        {"video/mp4", "mp4"},   {"video/quicktime", "mov"}, {"video/x-m4v", "m4v"},     {"video/webm", "webm"},
        {"audio/x-m4a", "m4a"}, {"audio/mp4", "m4a"},       {"audio/mpeg", "mp3"},      {"audio/wav", "wav"},
        {"image/png", "png"},   {"image/jpeg", "jpg"},      {"application/pdf", "pdf"},
    };
    return table;
}

// A media index file: media id to MIME type. Members that are not text are
// left out; a file that is not a JSON object counts as empty.
std::map<std::string, std::string> mediaReadIndex(const fs::path& file) {
    std::map<std::string, std::string> entries;
    const auto bytes = readFile(file);
    if (!bytes) return entries;
    const auto document = nlohmann::json::parse(*bytes, nullptr, false);
    if (!document.is_object()) return entries;
    for (const auto& [id, type] : document.items())
        if (type.is_string()) entries[id] = type.get<std::string>();
    return entries;
}

// The folder media links are made in, made owner-only when missing. Nothing
// when it is not a real folder of this user's (a planted symbolic link, a
// folder someone else made) or cannot be made private: a link there could be
// turned to point elsewhere.
std::optional<fs::path> mediaPrivateLinkFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder.parent_path(), ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return std::nullopt;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return std::nullopt;
    if ((info.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
    return folder;
}

// Extensions of files the image thumbnail maker reads; every other file
// (and one without an extension) goes to the video maker.
bool thumbRepairIsImageFile(const fs::path& file) {
    static const std::set<std::string, std::less<>> images{"png", "jpg", "jpeg", "gif", "webp", "heic", "bmp"};
    auto extension = file.extension().string();
    if (!extension.empty()) extension.erase(0, 1);
    return images.contains(asciiLower(extension));
}

std::string thumbCacheKey(const std::string& url, int maxPixel) {
    return std::to_string(maxPixel) + "#" + std::to_string(url.size()) + "#" + std::to_string(stableHash(url));
}

}  // namespace

// ---- Thumbnails ----

void BoardStore::loadThumbs() {
    const auto bytes = readFile(options_.folder / "thumbs.json");
    if (!bytes) return;
    const auto document = nlohmann::json::parse(*bytes, nullptr, false);
    if (!document.is_object()) return;
    for (const auto& [id, url] : document.items())
        if (url.is_string()) thumbURLs_[id] = url.get<std::string>();
}

std::optional<std::string> BoardStore::thumbURL(const Node& node) const {
    const auto thumb = node.data.find("thumb");
    if (thumb == node.data.end() || !thumb->is_string()) return std::nullopt;
    const auto& text = thumb->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    if (text == "@thumbstore") {
        const auto stored = thumbURLs_.find(node.id);
        if (stored == thumbURLs_.end()) return std::nullopt;
        return stored->second;
    }
    if (text.starts_with("data:")) return text;
    return std::nullopt;
}

std::optional<BoardImage> BoardStore::decodeDataURL(const std::string& url, int maxPixel) {
    const auto key = thumbCacheKey(url, maxPixel);
    {
        std::lock_guard lock(imageLock_);
        if (const auto cached = imageCache_.find(key); cached != imageCache_.end()) return cached->second;
    }
    if (!url.starts_with("data:")) return std::nullopt;
    const auto comma = url.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto bytes = base64DecodeIgnoringUnknown(std::string_view(url).substr(comma + 1));
    if (!bytes || !options_.imaging.decode) return std::nullopt;

    // Decoded outside the lock: two threads asking for one key at once both
    // decode, and the later insertion wins.
    std::optional<BoardImage> image;
    if (maxPixel > 0) {
        const auto span = Signposter::scene().interval("thumb.decode");
        image = options_.imaging.decode(*bytes, maxPixel);
    }
    if (!image) {
        const auto span = Signposter::scene().interval("thumb.decode");
        image = options_.imaging.decode(*bytes, 0);
    }
    if (!image) return std::nullopt;  // not cached: the next call tries again
    std::lock_guard lock(imageLock_);
    imageCache_[key] = *image;
    return image;
}

std::optional<BoardImage> BoardStore::thumbImage(const Node& node, int maxPixel) {
    const auto url = thumbURL(node);
    if (!url) return std::nullopt;
    return decodeDataURL(*url, maxPixel);
}

struct BoardStore::ThumbRepairJob {
    struct Card {
        std::string canvasId;
        std::string nodeId;
        std::string mediaId;
    };
    std::vector<Card> cards;
    std::size_t next = 0;
};

void BoardStore::repairThumbs() {
    auto job = std::make_shared<ThumbRepairJob>();
    int mediaCards = 0;
    for (const auto& canvas : canvases_) {
        for (const auto& node : canvas->nodes) {
            const auto mediaId = node.data.find("mediaId");
            if (mediaId == node.data.end() || !mediaId->is_string() || mediaId->get_ref<const std::string&>().empty())
                continue;
            ++mediaCards;
            if (!thumbURL(node)) job->cards.push_back({canvas->id, node.id, mediaId->get<std::string>()});
        }
    }
    systemLog("tavik.native: thumbs — " + std::to_string(mediaCards) + " node(s) with media, " +
              std::to_string(job->cards.size()) + " missing a thumbnail");
    if (job->cards.empty()) return;
    if (!thumbRepairQueue_) {
        thumbRepairQueue_ = std::make_shared<SerialQueue>("tavik.board.thumbs");
        // Background work: it yields to everything the user waits for.
        thumbRepairQueue_->async([] { ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10); });
    }
    MainThread::post(guard_, [this, job] { repairNextThumb(job); });
}

// Main thread. One card at a time: find its file here, probe the file's kind
// on the worker, and make the thumbnail back here. Every hop is guarded, so
// a store that is gone ends the repair.
void BoardStore::repairNextThumb(std::shared_ptr<ThumbRepairJob> job) {
    while (job->next < job->cards.size()) {
        auto card = job->cards[job->next++];
        const auto file = mediaFileURL(card.mediaId);
        if (!file) continue;  // the media is gone: nothing to rebuild from
        // The worker is the store's and is stopped, after running what it
        // holds, before the guard goes; so `guard_` outlives this work.
        thumbRepairQueue_->async([this, job, card = std::move(card), file = *file] {
            const bool image = thumbRepairIsImageFile(file);
            MainThread::post(guard_, [this, job, card, file, image] {
                const auto& make = image ? options_.imaging.thumbFromImage : options_.imaging.thumbFromVideo;
                const auto url = make ? make(file).first : std::nullopt;
                if (url)
                    setNodeDataValue(card.canvasId, card.nodeId, "thumb", *url);
                else
                    systemLog("tavik.native: could not rebuild thumb for " + card.nodeId);
                repairNextThumb(job);
            });
        });
        return;
    }
}

// ---- Media files ----

std::string BoardStore::randomMediaId() {
    // The kernel's random source (getrandom), as for UUIDs.
    static thread_local std::random_device source;
    unsigned char bytes[16];
    for (std::size_t at = 0; at < sizeof bytes; at += 4) {
        const auto word = source();
        for (std::size_t k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(word >> (8 * k));
    }
    return hexLower(bytes, sizeof bytes);
}

bool BoardStore::validMediaId(const std::string& mediaId) {
    if (mediaId.empty()) return false;
    for (const char c : mediaId) {
        const bool allowed =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!allowed) return false;
    }
    return true;
}

std::map<std::string, std::string>& BoardStore::mediaIndex() {
    if (!mediaIndex_) {
        auto entries = options_.legacyFolder.empty() ? std::map<std::string, std::string>{}
                                                     : mediaReadIndex(options_.legacyFolder / "media-index.json");
        for (auto& [id, type] : mediaReadIndex(options_.folder / "media-index.json")) entries[id] = std::move(type);
        mediaIndex_ = std::move(entries);
    }
    return *mediaIndex_;
}

std::map<std::string, std::string>& BoardStore::nativeMediaEntries() {
    if (nativeMediaEntries_) return *nativeMediaEntries_;
    const auto file = options_.folder / "media-index.json";
    nativeMediaEntries_ = mediaReadIndex(file);
    // These entries are what the next save writes over the file: one that
    // cannot be read is kept aside first, not silently replaced.
    std::error_code ec;
    if (const auto bytes = readFile(file); bytes && !nlohmann::json::parse(*bytes, nullptr, false).is_object()) {
        const auto aside = file.parent_path() /
                           ("media-index.json.unreadable-" + std::to_string(static_cast<long long>(clock().now())));
        fs::rename(file, aside, ec);
        HealthLog::shared().note("boards",
                                 "media-index.json could not be read; it was kept as " + aside.filename().string() +
                                     (ec ? " (moving it failed: " + ec.message() + ")" : std::string()),
                                 false);
    }
    return *nativeMediaEntries_;
}

std::optional<std::string> BoardStore::saveMedia(const fs::path& from, const std::string& mime) {
    const auto id = randomMediaId();
    const auto folder = options_.folder / "media";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::copy_file(from, folder / id, fs::copy_options::none, ec)) {
        systemLog("tavik.native: saveMedia copy failed: " + ec.message());
        return std::nullopt;
    }
    mediaIndex()[id] = mime;
    nativeMediaEntries()[id] = mime;
    // Only this workspace's own entries: the legacy index is never copied in.
    const nlohmann::json index(nativeMediaEntries());
    Persist::write(index.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                   options_.folder / "media-index.json", "mediaIndex");
    return id;
}

std::optional<fs::path> BoardStore::mediaFileURL(const std::string& mediaId) {
    // An id is a file name, never a path: "../x" or "/etc/passwd" names nothing.
    if (!validMediaId(mediaId)) return std::nullopt;
    std::error_code ec;
    fs::path file = fs::absolute(options_.folder / "media" / mediaId, ec);
    if (!fs::is_regular_file(file, ec)) {
        if (options_.legacyFolder.empty()) return std::nullopt;
        file = fs::absolute(options_.legacyFolder / "media" / mediaId, ec);
        if (!fs::is_regular_file(file, ec)) return std::nullopt;
    }

    const auto type = mediaIndex().find(mediaId);
    const auto& extensions = mediaLinkExtensions();
    const auto extension = type == mediaIndex().end() ? extensions.end() : extensions.find(type->second);
    const std::string suffix = extension == extensions.end() ? "mp4" : extension->second;

    const auto folder = mediaPrivateLinkFolder(options_.linkFolder.empty() ? AppPaths::runtimeDir() / "media-links"
                                                                           : options_.linkFolder);
    if (!folder) return file;
    const auto link = *folder / (mediaId + "." + suffix);
    // Reused only while it still points at this file; anything else under
    // that name (a dangling or re-aimed link, a plain file) is replaced.
    if (fs::read_symlink(link, ec) != file || ec) {
        if (fs::symlink_status(link, ec).type() != fs::file_type::not_found) fs::remove(link, ec);
        fs::create_symlink(file, link, ec);
    }
    if (fs::read_symlink(link, ec) == file && !ec && fs::is_regular_file(link, ec)) return link;
    return file;
}

}  // namespace tavik
