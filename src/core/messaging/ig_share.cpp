#include "core/messaging/ig_share.h"

#include "core/messaging/avatar_file.h"
#include "core/messaging/ig_hooks.h"
#include "core/messaging/ig_ids.h"
#include "core/messaging/ig_share_links.h"
#include "core/messaging/picture_sync.h"
#include "core/net/http_client.h"
#include "core/net/json_fields.h"
#include "core/platform/atomic_file.h"
#include "core/platform/media_probe.h"
#include "core/store/data_store.h"
#include "core/store/demo_seed.h"
#include "core/store/statement.h"
#include "core/store/tavik_db.h"
#include "core/util/ascii.h"
#include "core/util/serial_queue.h"

#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cmath>
#include <set>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace tavik {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kShareMessagePayloads = "SELECT payload FROM ig_events WHERE field = 'messages' ORDER BY id";

bool shareHttps(const std::string& url) {
    const auto colon = url.find(':');
    return colon != std::string::npos && asciiLower(url.substr(0, colon)) == "https" &&
           url.compare(colon, 3, "://") == 0 && url.size() > colon + 3;
}

// A private file in the temporary folder, made with O_EXCL and mode 0600 under
// an unpredictable name, so nothing another user planted is followed or read;
// removed when the object goes, on every path.
class PrivateTempFile {
public:
    explicit PrivateTempFile(const fs::path& folder) {
        std::string pattern = (folder / "tavik-frame-XXXXXX.mp4").string();
        const int fd = mkstemps(pattern.data(), 4);
        if (fd < 0) return;
        fd_ = fd;
        path_ = pattern;
    }
    ~PrivateTempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    PrivateTempFile(const PrivateTempFile&) = delete;
    PrivateTempFile& operator=(const PrivateTempFile&) = delete;

    // Writes all of `bytes` and closes the file; false on any failure.
    bool write(std::string_view bytes) {
        if (fd_ < 0) return false;
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
            if (n <= 0) return false;
            at += static_cast<std::size_t>(n);
        }
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return closed;
    }
    const fs::path& path() const { return path_; }

private:
    int fd_ = -1;
    fs::path path_;
};

// The "message" object of a stored event's payload and its "mid", or nothing.
struct ShareMessage {
    json payload;
    std::string mid;
    const json& message() const { return payload["message"]; }
};
std::optional<ShareMessage> shareMessage(const std::string& text) {
    ShareMessage out{json::parse(text, nullptr, false), {}};
    if (!out.payload.is_object()) return std::nullopt;
    auto message = out.payload.find("message");
    if (message == out.payload.end() || !message->is_object()) return std::nullopt;
    auto mid = textField(*message, "mid");
    if (!mid) return std::nullopt;
    out.mid = *mid;
    return out;
}

// The first attachment's payload of a stored message event, or null.
const json* shareFirstPayload(const json& message) {
    auto attachments = message.find("attachments");
    if (attachments == message.end() || !attachments->is_array() || attachments->empty()) return nullptr;
    const json& first = (*attachments)[0];
    if (!first.is_object()) return nullptr;
    auto payload = first.find("payload");
    if (payload == first.end() || !payload->is_object()) return nullptr;
    return &*payload;
}

}  // namespace

IGShare& IGShare::shared() {
    static IGShare share{Options{}};
    return share;
}

IGShare::IGShare(Options options)
    : options_(std::move(options)),
      db_(options_.db ? *options_.db : TavikDB::shared()),
      media_(std::make_unique<SerialQueue>("tavik.ig.media")) {}

IGShare::~IGShare() {
    stopping_ = true;
    media_->stop();
}

void IGShare::installHooks() {
    IGHooks hooks = IGHooks::installed();
    hooks.fetchCover = [](const std::string& url, const std::string& id) { shared().fetchCoverSoon(url, "", id); };
    hooks.fetchAudio = [](const std::string& url, const std::string& id) { shared().fetchAudioSoon(url, id); };
    IGHooks::install(std::move(hooks));
}

fs::path IGShare::workspace() const { return options_.workspace ? *options_.workspace : DataStore::nativeDir(); }

fs::path IGShare::tempFolder() const {
    if (options_.tempFolder) return *options_.tempFolder;
    std::error_code ec;
    auto folder = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : folder;
}

bool IGShare::isStoreFileName(const std::string& name) {
    // The picture store's own rule, so nothing is written that it would refuse.
    return name.find('/') == std::string::npos &&
           PictureSync::serverPath(std::string(AvatarFile::kInstagramFolder) + "/" + name).has_value();
}

std::string IGShare::voiceFileName(const std::string& messageId) {
    if (messageId.empty()) return {};
    std::string key = messageId;
    for (char& c : key) {
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '.' || c == '-';
        if (!kept) c = '_';
    }
    std::string name = "va_" + key + ".m4a";
    return isStoreFileName(name) ? name : std::string();
}

bool IGShare::fromStore(const std::string& relative) {
    return options_.fetchFromStore ? options_.fetchFromStore(relative) : PictureSync::fetchNow(relative);
}

void IGShare::reload() {
    if (options_.reloadLive) {
        options_.reloadLive();
    } else if (auto hook = IGHooks::installed().reloadLive) {
        hook();
    }
}

bool IGShare::record(const std::string& messageId, const std::string& sql, const IGSql::Values& values) {
    return IGSql::write(db_, "messages", messageId, "update", sql, values);
}

std::optional<std::string> IGShare::bytesFrom(const std::string& url, std::size_t limit, std::size_t smallest,
                                              int seconds) {
    HttpRequest request;
    request.url = url;
    request.connectTimeout = std::chrono::seconds(seconds);
    request.idleTimeout = std::chrono::seconds(seconds);
    request.followRedirects = true;
    AvatarFile::guard(request);
    auto answer = AvatarFile::read(std::move(request), limit);
    if (!answer || answer->status != 200 || answer->body.size() <= smallest) return std::nullopt;
    return std::move(answer->body);
}

std::optional<std::string> IGShare::fetchCover(const std::string& direct, const std::string& link,
                                               const std::string& messageId) {
    const std::string address = direct.empty() ? IGShareLinks::coverURL(link) : direct;
    if (address.empty() || !isStoreFileName(messageId + ".jpg")) return std::nullopt;
    const std::string relative = std::string(AvatarFile::kInstagramFolder) + "/" + messageId + ".jpg";

    std::optional<std::string> path =
        AvatarFile::download(address, messageId, AvatarFile::kInstagramFolder, workspace());
    if (!path) path = posterFrame(address, messageId);
    if (!path && fromStore(relative)) path = relative;
    if (!path) return std::nullopt;
    record(messageId, "UPDATE messages SET media_path = ? WHERE id = ?", {*path, messageId});
    reload();
    return path;
}

std::optional<std::string> IGShare::posterFrame(const std::string& url, const std::string& key) {
    if (!shareHttps(url) || !isStoreFileName(key + ".jpg")) return std::nullopt;
    auto video = bytesFrom(url, kVideoLimit, kSmallestVideoBytes, 20);
    if (!video) return std::nullopt;

    std::optional<std::string> jpeg;
    {
        PrivateTempFile temp(tempFolder());
        if (!temp.write(*video)) return std::nullopt;
        video.reset();
        jpeg = MediaProbe::firstFrameJpeg(temp.path(), kFrameQuality);
    }
    if (!jpeg) return std::nullopt;

    const fs::path folder = workspace() / AvatarFile::kInstagramFolder;
    std::error_code ignored;
    fs::create_directories(folder, ignored);  // a failure shows in the write
    if (!writeFileAtomically(folder / (key + ".jpg"), *jpeg).empty()) return std::nullopt;
    std::string relative = std::string(AvatarFile::kInstagramFolder) + "/" + key + ".jpg";
    AvatarFile::announceWritten(relative);
    return relative;
}

std::int64_t IGShare::durationMs(const fs::path& file) {
    const auto seconds = MediaProbe::durationSeconds(file);
    if (!seconds || !(*seconds > 0)) return 0;
    return static_cast<std::int64_t>(std::trunc(*seconds * 1000.0));
}

std::int64_t IGShare::stampDuration(const fs::path& file, const std::string& messageId) {
    const std::int64_t ms = durationMs(file);
    if (ms < 1) return 0;
    record(messageId, "UPDATE messages SET duration_ms = ?\n WHERE id = ? AND IFNULL(duration_ms, 0) = 0",
           {ms, messageId});
    return ms;
}

std::optional<fs::path> IGShare::fetchAudio(const std::string& url, const std::string& messageId) {
    if (url.empty() || messageId.empty() || !shareHttps(url)) return std::nullopt;
    const std::string name = voiceFileName(messageId);
    if (name.empty()) return std::nullopt;
    const std::string relative = std::string(AvatarFile::kInstagramFolder) + "/" + name;
    const fs::path file = workspace() / AvatarFile::kInstagramFolder / name;

    // Anything under the exclusive limit, not empty.
    if (auto bytes = bytesFrom(url, kAudioLimit - 1, 0, 30)) {
        std::error_code ignored;
        fs::create_directories(file.parent_path(), ignored);
        if (!writeFileAtomically(file, *bytes).empty()) return std::nullopt;
        AvatarFile::announceWritten(relative);
    } else {
        // The store's copy lands in place: it is neither written again nor
        // sent back to the store.
        if (!fromStore(relative) || !readFile(file)) return std::nullopt;
    }

    const std::int64_t ms = durationMs(file);
    record(messageId,
           "UPDATE messages\n   SET media_path = ?,\n       duration_ms = CASE WHEN IFNULL(duration_ms, 0) > 0\n"
           "                          THEN duration_ms ELSE ? END\n WHERE id = ?",
           {relative, ms > 0 ? DemoSeed::B(ms) : DemoSeed::B(), messageId});
    reload();
    return AvatarFile::resolve(relative, AvatarFile::kInstagramFolder, workspace());
}

void IGShare::backfillExisting() {
    if (db_.metaValue(kBackfilledKey) == "1") return;
    struct Found {
        std::string mid, url, title, type;
    };
    std::vector<std::string> payloads;
    db_.read([&](sqlite3* h) {
        Statement st(h, kShareMessagePayloads);
        while (st && st.step() == SQLITE_ROW) payloads.push_back(st.text(0));
    });
    std::vector<Found> found;
    for (const auto& text : payloads) {
        const auto event = shareMessage(text);
        const json* inner = event ? shareFirstPayload(event->message()) : nullptr;
        if (!inner) continue;
        auto url = textField(*inner, "url");
        if (!url || IGShareLinks::shortcode(*url).empty()) continue;
        const json& attachment = event->message()["attachments"][0];
        found.push_back({event->mid, *url, textField(*inner, "title").value_or(""),
                         asciiLower(textField(attachment, "type").value_or(""))});
    }
    // Marked before any update: the pass runs once whatever its updates do.
    db_.setMetaValue(kBackfilledKey, "1");
    for (const auto& f : found) {
        const std::string id = IGIds::message(f.mid);
        record(id,
               "UPDATE messages\n   SET kind = 'share', media_link = ?, media_title = ?,\n       body = ?\n"
               " WHERE external_id = ? AND IFNULL(media_link,'') = ''",
               {f.url, f.title.empty() ? DemoSeed::B() : DemoSeed::B(f.title), IGShareLinks::label(f.type), f.mid});
        queueCover("", f.url, id);
    }
}

void IGShare::fillMissingCovers() {
    std::set<std::string> missing;
    std::vector<std::string> payloads;
    db_.read([&](sqlite3* h) {
        Statement st(h,
                     "SELECT external_id FROM messages\n WHERE kind IN ('share','story_reply')\n"
                     "   AND IFNULL(media_path,'') = ''\n   AND external_id IS NOT NULL ORDER BY id");
        while (st && st.step() == SQLITE_ROW) missing.insert(st.text(0));
        if (missing.empty()) return;
        Statement events(h, kShareMessagePayloads);
        while (events && events.step() == SQLITE_ROW) payloads.push_back(events.text(0));
    });
    for (const auto& text : payloads) {
        const auto event = shareMessage(text);
        if (!event || !missing.count(event->mid)) continue;
        const json* message = &event->message();
        std::string address;
        auto replyTo = message->find("reply_to");
        if (replyTo != message->end() && replyTo->is_object() && replyTo->contains("story") &&
            (*replyTo)["story"].is_object()) {
            address = textField((*replyTo)["story"], "url").value_or("");
        } else if (const json* inner = shareFirstPayload(*message)) {
            address = textField(*inner, "url").value_or("");
            if (!IGShareLinks::shortcode(address).empty()) address = IGShareLinks::coverURL(address);
        }
        if (!address.empty()) queueCover(address, "", IGIds::message(event->mid));
    }
}

void IGShare::repairVoice(std::vector<IGPull::VoiceRepair> found) {
    if (found.empty()) return;
    media_->async([this, found = std::move(found)] {
        for (const auto& v : found) {
            if (stopping_) return;
            if (v.localFile)
                stampDuration(*v.localFile, v.messageId);
            else
                fetchAudio(v.url, v.messageId);
        }
        reload();
    });
}

void IGShare::queueCover(const std::string& direct, const std::string& link, const std::string& messageId) {
    if (options_.queueCover)
        options_.queueCover(direct, link, messageId);
    else
        fetchCoverSoon(direct, link, messageId);
}

void IGShare::fetchCoverSoon(const std::string& direct, const std::string& link, const std::string& messageId) {
    media_->async([this, direct, link, messageId] {
        if (!stopping_) fetchCover(direct, link, messageId);
    });
}

void IGShare::fetchAudioSoon(const std::string& url, const std::string& messageId) {
    media_->async([this, url, messageId] {
        if (!stopping_) fetchAudio(url, messageId);
    });
}

void IGShare::settle() {
    media_->sync([] {});
}

}  // namespace tavik
